SELECT kq_k1 AS `year`, `MODE`
FROM (SELECT kq_k1, v AS `MODE`
FROM (SELECT kq_k1, sum(sy) AS sw, min(CASE WHEN sy = top THEN y END) AS v
FROM (SELECT t.*, max(sy) OVER (PARTITION BY kq_k1) AS top FROM (SELECT kq_k1, y, sum(w) AS sy
  FROM (SELECT `year` AS kq_k1, CAST(`age` AS DOUBLE) AS y, CAST(`wt` AS DOUBLE) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `year` IS NOT NULL
    AND `age` IS NOT NULL) AS v
  GROUP BY kq_k1, y) AS t) AS r
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
