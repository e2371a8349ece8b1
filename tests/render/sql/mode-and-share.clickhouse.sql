SELECT kq_k1 AS `year`, `MODE`
FROM (SELECT kq_k1, v AS `MODE`
FROM (SELECT kq_k1, sum(sy) AS sw, argMin(y, (-sy, y)) AS v
FROM (SELECT kq_k1, y, sum(w) AS sy
  FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(assumeNotNull(kq_c2)) AS y, toFloat64(assumeNotNull(kq_c3)) AS w
  FROM (SELECT `year` AS kq_c1, `age` AS kq_c2, `wt` AS kq_c3 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `year` IS NOT NULL
    AND `age` IS NOT NULL AND toFloat64(assumeNotNull(`age`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS c) AS v
  GROUP BY kq_k1, y) AS t
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
