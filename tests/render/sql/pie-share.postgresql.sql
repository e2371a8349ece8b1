SELECT kq_k1 AS "gender", "$pct"
FROM (SELECT kq_k1, v AS "$pct"
FROM (SELECT kq_k1, sum(w) AS sw, 100.0 * sum(w) / (SELECT sum(w) FROM (SELECT "gender" AS kq_k1, 0.0 AS y, CAST("wt" AS DOUBLE PRECISION) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0
    AND "wt" > 0
    AND "gender" IS NOT NULL) AS t) AS v
FROM (SELECT "gender" AS kq_k1, 0.0 AS y, CAST("wt" AS DOUBLE PRECISION) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0
    AND "wt" > 0
    AND "gender" IS NOT NULL) AS v
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
