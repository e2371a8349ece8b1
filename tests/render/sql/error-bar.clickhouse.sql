SELECT kq_k1 AS `region`, `MEAN`, `SD`, `N`
FROM (SELECT kq_k1, mu AS `MEAN`, sqrt(arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) AS `SD`, sw AS `N`
FROM (SELECT kq_k1, sum(w) AS sw, sum(w * y) / sum(w) AS mu, groupArray(y) AS ys, groupArray(w) AS ws
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(assumeNotNull(kq_c2)) AS y, toFloat64(assumeNotNull(kq_c3)) AS w
  FROM (SELECT `region` AS kq_c1, `salary` AS kq_c2, `wt` AS kq_c3 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL AND toFloat64(assumeNotNull(`salary`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 1) AS o
ORDER BY kq_k1;
