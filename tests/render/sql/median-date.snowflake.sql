SELECT kq_k1 AS "region", "MEDIAN"
FROM (SELECT kq_k1, TO_TIMESTAMP_NTZ(CASE WHEN k < 1 THEN lo WHEN k >= sw THEN hi WHEN ((sw + 1) * 50 / 100 - k) = 0 THEN COALESCE(a, hi) ELSE COALESCE(a, hi) + ((sw + 1) * 50 / 100 - k) * (COALESCE(b, hi) - COALESCE(a, hi)) END) AS "MEDIAN"
FROM (SELECT kq_k1, sum(w) AS sw, min(y) AS lo, max(y) AS hi, max(k) AS k, min(CASE WHEN cum >= k THEN y END) AS a, min(CASE WHEN cum >= k + 1 THEN y END) AS b
FROM (SELECT v.*, sum(w) OVER (PARTITION BY kq_k1 ORDER BY y ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS cum, floor((sum(w) OVER (PARTITION BY kq_k1) + 1) * 50 / 100) AS k
  FROM (SELECT "region" AS kq_k1, DATE_PART(EPOCH_MICROSECOND, "hired") / 1e6 AS y, CAST("wt" AS DOUBLE) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0 AND CAST("keep" AS DOUBLE) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "wt" > 0 AND CAST("wt" AS DOUBLE) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "region" IS NOT NULL
    AND "hired" IS NOT NULL) AS v) AS r
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
