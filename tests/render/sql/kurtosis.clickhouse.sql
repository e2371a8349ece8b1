SELECT `region`, CASE WHEN (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) > 0 THEN sw * (sw + 1) * arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m) * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / ((sw - 1) * (sw - 2) * (sw - 3) * (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) * (arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1))) - 3 * (sw - 1) * (sw - 1) / ((sw - 2) * (sw - 3)) END AS `KURTOSIS`
FROM (SELECT `region`, sum(w) AS sw, sum(w * y) / sum(w) AS mu, groupArray(y) AS ys, groupArray(w) AS ws
FROM (SELECT assumeNotNull(`region`) AS `region`, toFloat64(assumeNotNull(`salary`)) AS y, toFloat64(assumeNotNull(`wt`)) AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL) AS c) AS v
GROUP BY `region`) AS g
WHERE sw > 3
ORDER BY `region`;
