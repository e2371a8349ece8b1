SELECT kq_k1 AS `gender`, `$pct`
FROM (SELECT kq_k1, v AS `$pct`
FROM (SELECT kq_k1, sum(w) AS sw, 100.0 * sum(w) / (SELECT sum(w) FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, 0.0 AS y, toFloat64(assumeNotNull(kq_c2)) AS w
  FROM (SELECT `gender` AS kq_c1, `wt` AS kq_c2 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `gender` IS NOT NULL) AS c) AS t) AS v
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, 0.0 AS y, toFloat64(assumeNotNull(kq_c2)) AS w
  FROM (SELECT `gender` AS kq_c1, `wt` AS kq_c2 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `gender` IS NOT NULL) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
