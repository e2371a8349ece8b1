SELECT (my + dy / sw) - (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * (mx + dx / sw) AS `INTERCEPT`, (cxy - dx * dy / sw) / (cxx - dx * dx / sw) AS `SLOPE`, CASE WHEN (cyy - dy * dy / sw) > 0 THEN (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * ((cxy - dx * dy / sw) / (cyy - dy * dy / sw)) ELSE 0 END AS `RSQ`, sw AS `N`
FROM (SELECT sum(w) AS sw, groupArray(x) AS xs, groupArray(y) AS ys, groupArray(w) AS ws, sum(w * x) / sum(w) AS mx, sum(w * y) / sum(w) AS my, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS dx, arraySum(arrayMap((a, e, f, m, n) -> f * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS dy, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m) * (a - m), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cxx, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m) * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cxy, arraySum(arrayMap((a, e, f, m, n) -> f * (e - n) * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cyy, sum(w * x * x) AS xx, sum(w * x * y) AS xy, min(x) AS lo, max(x) AS hi
FROM (SELECT toFloat64(assumeNotNull(kq_c1)) AS x, toFloat64(assumeNotNull(kq_c2)) AS y, toFloat64(assumeNotNull(kq_c3)) AS w
  FROM (SELECT `age` AS kq_c1, `salary` AS kq_c2, `wt` AS kq_c3 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `age` IS NOT NULL
    AND `salary` IS NOT NULL
    AND `gender` IS NOT NULL) AS c) AS v) AS g
WHERE sw > 2 AND (cxx - dx * dx / sw) > 0;
SELECT kq_k1 AS `gender`, `INTERCEPT`, `SLOPE`, `RSQ`, `N`
FROM (SELECT kq_k1, (my + dy / sw) - (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * (mx + dx / sw) AS `INTERCEPT`, (cxy - dx * dy / sw) / (cxx - dx * dx / sw) AS `SLOPE`, CASE WHEN (cyy - dy * dy / sw) > 0 THEN (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * ((cxy - dx * dy / sw) / (cyy - dy * dy / sw)) ELSE 0 END AS `RSQ`, sw AS `N`
FROM (SELECT kq_k1, sum(w) AS sw, groupArray(x) AS xs, groupArray(y) AS ys, groupArray(w) AS ws, sum(w * x) / sum(w) AS mx, sum(w * y) / sum(w) AS my, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS dx, arraySum(arrayMap((a, e, f, m, n) -> f * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS dy, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m) * (a - m), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cxx, arraySum(arrayMap((a, e, f, m, n) -> f * (a - m) * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cxy, arraySum(arrayMap((a, e, f, m, n) -> f * (e - n) * (e - n), xs, ys, ws, arrayResize(emptyArrayFloat64(), length(xs), mx), arrayResize(emptyArrayFloat64(), length(xs), my))) AS cyy, sum(w * x * x) AS xx, sum(w * x * y) AS xy, min(x) AS lo, max(x) AS hi
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(assumeNotNull(kq_c2)) AS x, toFloat64(assumeNotNull(kq_c3)) AS y, toFloat64(assumeNotNull(kq_c4)) AS w
  FROM (SELECT `gender` AS kq_c1, `age` AS kq_c2, `salary` AS kq_c3, `wt` AS kq_c4 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `age` IS NOT NULL
    AND `salary` IS NOT NULL
    AND `gender` IS NOT NULL) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 2 AND (cxx - dx * dx / sw) > 0) AS o
ORDER BY kq_k1;
