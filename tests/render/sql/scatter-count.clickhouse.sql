SELECT kq_k1 AS `region`, `$count`
FROM (SELECT kq_k1, v AS `$count`
FROM (SELECT kq_k1, sum(w) AS sw, sum(w) AS v
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, 0.0 AS y, toFloat64(assumeNotNull(kq_c2)) AS w
  FROM (SELECT `region` AS kq_c1, `wt` AS kq_c2 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `hired` IS NOT NULL
    AND `income` IS NOT NULL AND toFloat64(assumeNotNull(`income`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1 DESC;
