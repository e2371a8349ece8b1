SELECT kq_k1 AS `region`, `MEDIAN`
FROM (SELECT kq_k1, v AS `MEDIAN`
FROM (SELECT kq_k1, sum(w) AS sw, APPROX_QUANTILES(y, 1000)[OFFSET(500)] AS v
FROM (SELECT `region` AS kq_k1, CAST(`income` AS FLOAT64) AS y, 1.0 AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `region` IS NOT NULL
    AND `income` IS NOT NULL) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
