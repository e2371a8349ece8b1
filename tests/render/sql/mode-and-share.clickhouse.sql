SELECT `year`, v AS `MODE`
FROM (SELECT `year`, sum(sy) AS sw, argMin(y, (-sy, y)) AS v
FROM (SELECT `year`, y, sum(w) AS sy
  FROM (SELECT assumeNotNull(`year`) AS `year`, toFloat64(assumeNotNull(`age`)) AS y, toFloat64(assumeNotNull(`wt`)) AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `year` IS NOT NULL
    AND `age` IS NOT NULL) AS c) AS v
  GROUP BY `year`, y) AS t
GROUP BY `year`) AS g
WHERE sw > 0
ORDER BY `year`;
