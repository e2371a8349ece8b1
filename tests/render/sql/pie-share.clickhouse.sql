SELECT `gender`, v AS `$pct`
FROM (SELECT `gender`, sum(w) AS sw, 100.0 * sum(w) / (SELECT sum(w) FROM (SELECT assumeNotNull(`gender`) AS `gender`, 0.0 AS y, toFloat64(assumeNotNull(`wt`)) AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `gender` IS NOT NULL) AS c) AS t) AS v
FROM (SELECT assumeNotNull(`gender`) AS `gender`, 0.0 AS y, toFloat64(assumeNotNull(`wt`)) AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `gender` IS NOT NULL) AS c) AS v
GROUP BY `gender`) AS g
WHERE sw > 0
ORDER BY `gender`;
