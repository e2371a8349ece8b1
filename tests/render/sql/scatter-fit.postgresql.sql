SELECT (my + dy / sw) - (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * (mx + dx / sw) AS "INTERCEPT", (cxy - dx * dy / sw) / (cxx - dx * dx / sw) AS "SLOPE", CASE WHEN (cyy - dy * dy / sw) > 0 THEN (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * ((cxy - dx * dy / sw) / (cyy - dy * dy / sw)) ELSE 0 END AS "RSQ", sw AS "N"
FROM (SELECT sum(w) AS sw, max(mx0) AS mx, max(my0) AS my, sum(w * (x - mx0)) AS dx, sum(w * (y - my0)) AS dy, sum(w * (x - mx0) * (x - mx0)) AS cxx, sum(w * (x - mx0) * (y - my0)) AS cxy, sum(w * (y - my0) * (y - my0)) AS cyy, sum(w * x * x) AS xx, sum(w * x * y) AS xy, min(x) AS lo, max(x) AS hi
FROM (SELECT v.*, sum(w * x) OVER () / sum(w) OVER () AS mx0, sum(w * y) OVER () / sum(w) OVER () AS my0
  FROM (SELECT CAST("age" AS DOUBLE PRECISION) AS x, CAST("salary" AS DOUBLE PRECISION) AS y, CAST("wt" AS DOUBLE PRECISION) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0 AND CAST("keep" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "wt" > 0 AND CAST("wt" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "age" IS NOT NULL AND CAST("age" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "salary" IS NOT NULL AND CAST("salary" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "gender" IS NOT NULL AND CAST("gender" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS v) AS m) AS g
WHERE sw > 2 AND (cxx - dx * dx / sw) > 0;
SELECT kq_k1 AS "gender", "INTERCEPT", "SLOPE", "RSQ", "N"
FROM (SELECT kq_k1, (my + dy / sw) - (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * (mx + dx / sw) AS "INTERCEPT", (cxy - dx * dy / sw) / (cxx - dx * dx / sw) AS "SLOPE", CASE WHEN (cyy - dy * dy / sw) > 0 THEN (cxy - dx * dy / sw) / (cxx - dx * dx / sw) * ((cxy - dx * dy / sw) / (cyy - dy * dy / sw)) ELSE 0 END AS "RSQ", sw AS "N"
FROM (SELECT kq_k1, sum(w) AS sw, max(mx0) AS mx, max(my0) AS my, sum(w * (x - mx0)) AS dx, sum(w * (y - my0)) AS dy, sum(w * (x - mx0) * (x - mx0)) AS cxx, sum(w * (x - mx0) * (y - my0)) AS cxy, sum(w * (y - my0) * (y - my0)) AS cyy, sum(w * x * x) AS xx, sum(w * x * y) AS xy, min(x) AS lo, max(x) AS hi
FROM (SELECT v.*, sum(w * x) OVER (PARTITION BY kq_k1) / sum(w) OVER (PARTITION BY kq_k1) AS mx0, sum(w * y) OVER (PARTITION BY kq_k1) / sum(w) OVER (PARTITION BY kq_k1) AS my0
  FROM (SELECT "gender" AS kq_k1, CAST("age" AS DOUBLE PRECISION) AS x, CAST("salary" AS DOUBLE PRECISION) AS y, CAST("wt" AS DOUBLE PRECISION) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0 AND CAST("keep" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "wt" > 0 AND CAST("wt" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "age" IS NOT NULL AND CAST("age" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "salary" IS NOT NULL AND CAST("salary" AS DOUBLE PRECISION) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND "gender" IS NOT NULL) AS v) AS m
GROUP BY kq_k1) AS g
WHERE sw > 2 AND (cxx - dx * dx / sw) > 0) AS o
ORDER BY kq_k1;
