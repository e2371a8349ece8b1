SELECT `region`, v AS `$count`
FROM (SELECT `region`, sum(w) AS sw, sum(w) AS v
FROM (SELECT `region` AS `region`, 0.0 AS y, CAST(`wt` AS DOUBLE) AS w
  FROM `cases`
  WHERE `keep` IS NOT NULL AND `keep` <> 0
    AND `wt` > 0
    AND `hired` IS NOT NULL
    AND `income` IS NOT NULL
    AND `region` IS NOT NULL) AS v
GROUP BY `region`) AS g
WHERE sw > 0
ORDER BY `region` DESC;
