SELECT `region`, v AS `MEDIAN`
FROM (SELECT `region`, sum(w) AS sw, quantile(0.5)(y) AS v
FROM (SELECT assumeNotNull(`region`) AS `region`, toFloat64(assumeNotNull(`income`)) AS y, 1.0 AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `region` IS NOT NULL
    AND `income` IS NOT NULL) AS c) AS v
GROUP BY `region`) AS g
WHERE sw > 0
ORDER BY `region`;
