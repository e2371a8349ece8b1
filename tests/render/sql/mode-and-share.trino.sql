SELECT "year", v AS "MODE"
FROM (SELECT "year", sum(sy) AS sw, min(CASE WHEN sy = top THEN y END) AS v
FROM (SELECT t.*, max(sy) OVER (PARTITION BY "year") AS top FROM (SELECT "year", y, sum(w) AS sy
  FROM (SELECT "year" AS "year", CAST("age" AS DOUBLE) AS y, CAST("wt" AS DOUBLE) AS w
  FROM "cases"
  WHERE "keep" IS NOT NULL AND "keep" <> 0
    AND "wt" > 0
    AND "year" IS NOT NULL
    AND "age" IS NOT NULL) AS v
  GROUP BY "year", y) AS t) AS r
GROUP BY "year") AS g
WHERE sw > 0
ORDER BY "year";
