SELECT kq_k1 AS `region`, `MEDIAN`
FROM (SELECT kq_k1, v AS `MEDIAN`
FROM (SELECT kq_k1, sum(w) AS sw, quantile(0.5)(y) AS v
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(assumeNotNull(kq_c2)) AS y, 1.0 AS w
  FROM (SELECT `region` AS kq_c1, `income` AS kq_c2 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `income` IS NOT NULL AND toFloat64(assumeNotNull(`income`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
