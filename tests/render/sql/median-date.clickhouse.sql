SELECT kq_k1 AS `region`, `MEDIAN`
FROM (SELECT kq_k1, toDateTime(toUInt32(CASE WHEN k < 1 THEN lo WHEN k >= sw THEN hi WHEN ((sw + 1) * 50 / 100 - k) = 0 THEN COALESCE(a, hi) ELSE COALESCE(a, hi) + ((sw + 1) * 50 / 100 - k) * (COALESCE(b, hi) - COALESCE(a, hi)) END), 'UTC') AS `MEDIAN`
FROM (SELECT kq_k1, sum(w) AS sw, arraySort(e -> e.1, groupArray((y, w))) AS s, arrayMap(e -> e.1, s) AS xs, arrayCumSum(arrayMap(e -> e.2, s)) AS c, xs[1] AS lo, xs[length(xs)] AS hi, floor((sw + 1) * 50 / 100) AS k, arrayFirstIndex((e, j) -> e >= j, c, arrayResize(emptyArrayFloat64(), length(c), k)) AS ia, xs[if(ia = 0, length(xs), ia)] AS a, arrayFirstIndex((e, j) -> e >= j, c, arrayResize(emptyArrayFloat64(), length(c), k + 1)) AS ib, xs[if(ib = 0, length(xs), ib)] AS b
FROM (SELECT assumeNotNull(kq_c1) AS kq_k1, toFloat64(toUInt16(assumeNotNull(kq_c2))) * 86400 AS y, toFloat64(assumeNotNull(kq_c3)) AS w
  FROM (SELECT `region` AS kq_c1, `hired` AS kq_c2, `wt` AS kq_c3 FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND toFloat64(assumeNotNull(`keep`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND toFloat64(assumeNotNull(`wt`)) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `hired` IS NOT NULL) AS c) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
