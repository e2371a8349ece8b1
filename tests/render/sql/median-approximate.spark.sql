SELECT `region`, v AS `MEDIAN`
FROM (SELECT `region`, sum(w) AS sw, percentile_approx(y, 0.5) AS v
FROM (SELECT `region` AS `region`, CAST(`income` AS DOUBLE) AS y, 1.0 AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `region` IS NOT NULL
    AND `income` IS NOT NULL) AS v
GROUP BY `region`) AS g
WHERE sw > 0
ORDER BY `region`;
