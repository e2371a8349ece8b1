SELECT kq_k1 AS `region`, kq_k2 AS `gender`, `Q1`, `MEDIAN`, `Q3`, `WHISKER_LOW`, `WHISKER_HIGH`, `OUTLIERS`, `EXTREMES`, `N`
FROM (SELECT kq_k1, kq_k2, q1 AS `Q1`, q2 AS `MEDIAN`, q3 AS `Q3`,
  COALESCE(min(CASE WHEN y >= q1 - 1.5 * (q3 - q1) AND y <= q3 + 1.5 * (q3 - q1) THEN y END), q1) AS `WHISKER_LOW`,
  COALESCE(max(CASE WHEN y >= q1 - 1.5 * (q3 - q1) AND y <= q3 + 1.5 * (q3 - q1) THEN y END), q3) AS `WHISKER_HIGH`,
  STRING_AGG(CAST(CASE WHEN (y < q1 - 1.5 * (q3 - q1) OR y > q3 + 1.5 * (q3 - q1)) AND NOT (y < q1 - 3 * (q3 - q1) OR y > q3 + 3 * (q3 - q1)) THEN y END AS STRING), ' ' ORDER BY y) AS `OUTLIERS`,
  STRING_AGG(CAST(CASE WHEN (y < q1 - 3 * (q3 - q1) OR y > q3 + 3 * (q3 - q1)) THEN y END AS STRING), ' ' ORDER BY y) AS `EXTREMES`, sw AS `N`
FROM (SELECT `region` AS kq_k1, `gender` AS kq_k2, CAST(`salary` AS FLOAT64) AS y, CAST(`wt` AS FLOAT64) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND CAST(`keep` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND CAST(`wt` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL AND CAST(`salary` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `gender` IS NOT NULL) AS v
JOIN (SELECT kq_k1, kq_k2, max(CASE WHEN k1 < 1 THEN lo WHEN k1 >= sw THEN hi WHEN ((sw + 1) * 25 / 100 - k1) = 0 THEN COALESCE(a1, hi) ELSE COALESCE(a1, hi) + ((sw + 1) * 25 / 100 - k1) * (COALESCE(b1, hi) - COALESCE(a1, hi)) END) AS q1, max(CASE WHEN k2 < 1 THEN lo WHEN k2 >= sw THEN hi WHEN ((sw + 1) * 50 / 100 - k2) = 0 THEN COALESCE(a2, hi) ELSE COALESCE(a2, hi) + ((sw + 1) * 50 / 100 - k2) * (COALESCE(b2, hi) - COALESCE(a2, hi)) END) AS q2, max(CASE WHEN k3 < 1 THEN lo WHEN k3 >= sw THEN hi WHEN ((sw + 1) * 75 / 100 - k3) = 0 THEN COALESCE(a3, hi) ELSE COALESCE(a3, hi) + ((sw + 1) * 75 / 100 - k3) * (COALESCE(b3, hi) - COALESCE(a3, hi)) END) AS q3, max(sw) AS sw
FROM (SELECT kq_k1, kq_k2, sum(w) AS sw, min(y) AS lo, max(y) AS hi, max(k1) AS k1, min(CASE WHEN cum >= k1 THEN y END) AS a1, min(CASE WHEN cum >= k1 + 1 THEN y END) AS b1, max(k2) AS k2, min(CASE WHEN cum >= k2 THEN y END) AS a2, min(CASE WHEN cum >= k2 + 1 THEN y END) AS b2, max(k3) AS k3, min(CASE WHEN cum >= k3 THEN y END) AS a3, min(CASE WHEN cum >= k3 + 1 THEN y END) AS b3
FROM (SELECT v.*, sum(w) OVER (PARTITION BY kq_k1, kq_k2 ORDER BY y ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS cum, floor((sum(w) OVER (PARTITION BY kq_k1, kq_k2) + 1) * 25 / 100) AS k1, floor((sum(w) OVER (PARTITION BY kq_k1, kq_k2) + 1) * 50 / 100) AS k2, floor((sum(w) OVER (PARTITION BY kq_k1, kq_k2) + 1) * 75 / 100) AS k3
  FROM (SELECT `region` AS kq_k1, `gender` AS kq_k2, CAST(`salary` AS FLOAT64) AS y, CAST(`wt` AS FLOAT64) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0 AND CAST(`keep` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `wt` > 0 AND CAST(`wt` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `region` IS NOT NULL
    AND `salary` IS NOT NULL AND CAST(`salary` AS FLOAT64) BETWEEN -1.7976931348623157e308 AND 1.7976931348623157e308
    AND `gender` IS NOT NULL) AS v) AS r
GROUP BY kq_k1, kq_k2) AS g
WHERE sw > 0
GROUP BY kq_k1, kq_k2) AS q USING (kq_k1, kq_k2)
GROUP BY kq_k1, kq_k2, q1, q2, q3, sw) AS o
ORDER BY kq_k1, kq_k2;
