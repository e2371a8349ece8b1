SELECT kq_k1 AS `_place`, `MEDIAN`
FROM (SELECT kq_k1, CASE WHEN k < 1 THEN lo WHEN k >= sw THEN hi WHEN ((sw + 1) * 50 / 100 - k) = 0 THEN COALESCE(a, hi) ELSE COALESCE(a, hi) + ((sw + 1) * 50 / 100 - k) * (COALESCE(b, hi) - COALESCE(a, hi)) END AS `MEDIAN`
FROM (SELECT kq_k1, sum(w) AS sw, min(y) AS lo, max(y) AS hi, max(k) AS k, min(CASE WHEN cum >= k THEN y END) AS a, min(CASE WHEN cum >= k + 1 THEN y END) AS b
FROM (SELECT v.*, sum(w) OVER (PARTITION BY kq_k1 ORDER BY y ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS cum, floor((sum(w) OVER (PARTITION BY kq_k1) + 1) * 50 / 100) AS k
  FROM (SELECT `_place` AS kq_k1, CAST(`income` AS FLOAT64) AS y, CAST(`wt` AS FLOAT64) AS w
  FROM (SELECT t.*, m.p AS `_place` FROM `cases` AS t
  JOIN UNNEST([STRUCT('north' AS k, 'North' AS p), STRUCT('O\'Brien' AS k, 'O\'Brien County' AS p)]) AS m ON t.`region` = m.k) AS p
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND CAST(`keep` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND CAST(`wt` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `_place` IS NOT NULL
    AND `income` IS NOT NULL AND CAST(`income` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308) AS v) AS r
GROUP BY kq_k1) AS g
WHERE sw > 0) AS o
ORDER BY kq_k1;
