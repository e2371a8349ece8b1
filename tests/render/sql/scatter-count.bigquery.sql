SELECT kq_k1 AS `region`, `$count`
FROM (SELECT kq_k1, v AS `$count`
FROM (SELECT kq_k1, sum(w) AS sw, sum(w) AS v
FROM (SELECT `region` AS kq_k1, 0.0 AS y, CAST(`wt` AS FLOAT64) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `hired` IS NOT NULL
    AND `income` IS NOT NULL
    AND `region` IS NOT NULL) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1 DESC;
