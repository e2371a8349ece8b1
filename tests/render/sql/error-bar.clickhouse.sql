SELECT `region`, mu AS `MEAN`, sqrt(arraySum(arrayMap((e, f, m) -> f * (e - m) * (e - m), ys, ws, arrayResize(emptyArrayFloat64(), length(ys), mu))) / (sw - 1)) AS `SD`, sw AS `N`
FROM (SELECT `region`, sum(w) AS sw, sum(w * y) / sum(w) AS mu, groupArray(y) AS ys, groupArray(w) AS ws
FROM (SELECT assumeNotNull(`region`) AS `region`, toFloat64(assumeNotNull(`salary`)) AS y, toFloat64(assumeNotNull(`wt`)) AS w
  FROM (SELECT * FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL) AS c) AS v
GROUP BY `region`) AS g
WHERE sw > 1
ORDER BY `region`;
