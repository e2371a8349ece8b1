SELECT kq_k1 AS `region`, `KURTOSIS`
FROM (SELECT kq_k1, CASE WHEN (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) > 0 THEN sw * (sw + 1) * arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m) * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / ((sw - 1) * (sw - 2) * (sw - 3) * (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) * (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1))) - 3 * (sw - 1) * (sw - 1) / ((sw - 2) * (sw - 3)) END AS `KURTOSIS`
FROM (SELECT kq_k1, sum(w) AS sw, sum(w * y) / sum(w) AS mu, groupArray(y) AS ys, groupArray(w) AS ws
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(assumeNotNull(kq_c2)) AS y, toFloat64(assumeNotNull(kq_c3)) AS w
  FROM (SELECT `region` AS kq_c1, `salary` AS kq_c2, `wt` AS kq_c3 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL AND toFloat64(assumeNotNull(`salary`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 3) AS o
ORDER BY kq_k1;
