SELECT `region`, mu AS `MEAN`, sqrt(m2 / (sw - 1)) AS `SD`, sw AS `N`
FROM (SELECT `region`, sum(w) AS sw, sum(w * y) / sum(w) AS mu, sum(w * (y - mu0) * (y - mu0)) AS m2
FROM (SELECT v.*, sum(w * y) OVER (PARTITION BY `region`) / sum(w) OVER (PARTITION BY `region`) AS mu0
  FROM (SELECT `region` AS `region`, CAST(`salary` AS FLOAT64) AS y, CAST(`wt` AS FLOAT64) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL) AS v) AS m
GROUP BY `region`) AS g
WHERE sw > 1
ORDER BY `region`;
