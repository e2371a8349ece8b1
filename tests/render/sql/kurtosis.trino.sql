SELECT kq_k1 AS "region", "KURTOSIS"
FROM (SELECT kq_k1, CASE WHEN (m2 / (sw - 1)) > 0 THEN sw * (sw + 1) * m4 / ((sw - 1) * (sw - 2) * (sw - 3) * (m2 / (sw - 1)) * (m2 / (sw - 1))) - 3 * (sw - 1) * (sw - 1) / ((sw - 2) * (sw - 3)) END AS "KURTOSIS"
FROM (SELECT kq_k1, sum(w) AS sw, sum(w * y) / sum(w) AS mu, sum(w * (y - mu0) * (y - mu0)) AS m2, sum(w * (y - mu0) * (y - mu0) * (y - mu0)) AS m3, sum(w * (y - mu0) * (y - mu0) * (y - mu0) * (y - mu0)) AS m4
FROM (SELECT v.*, sum(w * y) OVER (PARTITION BY kq_k1) / sum(w) OVER (PARTITION BY kq_k1) AS mu0
  FROM (SELECT "region" AS kq_k1, CAST("salary" AS DOUBLE) AS y, CAST("wt" AS DOUBLE) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0 AND CAST("keep" AS DOUBLE) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "wt" > 0 AND CAST("wt" AS DOUBLE) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "region" IS NOT NULL
    AND "salary" IS NOT NULL AND CAST("salary" AS DOUBLE) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS v) AS m
GROUP BY kq_k1) AS g
WHERE sw > 3) AS o
ORDER BY kq_k1;
