-- Texts stored with blanks or characters that show nothing at their ends,
-- as an older build or another program left them, are trimmed as this
-- build binds every text (platform::trimmedText), in every column of texts
-- of every table: from here on a stored name is one value with the same
-- name typed, in every report's order, heads and sums, every condition,
-- search and lookup. The report by supplier reads its first page along its
-- order index alone: the index of untrimmed lines goes.
DROP INDEX IF EXISTS ix_材料入库表_未修剪文字;

-- A store's stock of a material is one row. Rows that are one material of
-- one store once their texts are trimmed are added into one: the row
-- stored trimmed, else the lowest 编号, takes their quantities and amounts
-- (its average price their quotient, where the quantity is not nothing),
-- and the others go; their lines, trimmed below, post to it. Told first.
@TELL@ SELECT '库存：库房“' || COALESCE(k.名称, '') || '”中' || trim(r.品名, @BLANKS@) || ' ' || trim(r.规格, @BLANKS@)
    || '有两行库存，已合为一行：编号 ' || CAST(r.编号 AS VARCHAR(20))
    || ' 的一行文字两端带空白或看不见的字符，它的数量和金额已加到另一行上'
FROM 材料规格表 r LEFT JOIN 库房信息表 k ON k.编号 = r.库房编号
WHERE NOT (r.类别 = trim(r.类别, @BLANKS@) AND r.品名 = trim(r.品名, @BLANKS@) AND r.规格 = trim(r.规格, @BLANKS@)
        AND COALESCE(r.类别2, '') = COALESCE(trim(r.类别2, @BLANKS@), ''))
    AND EXISTS (SELECT 1 FROM 材料规格表 s WHERE s.编号 <> r.编号
        AND s.库房编号 = r.库房编号 AND trim(s.类别, @BLANKS@) = trim(r.类别, @BLANKS@) AND trim(s.品名, @BLANKS@) = trim(r.品名, @BLANKS@)
        AND trim(s.规格, @BLANKS@) = trim(r.规格, @BLANKS@) AND COALESCE(trim(s.类别2, @BLANKS@), '') = COALESCE(trim(r.类别2, @BLANKS@), '')
        AND ((s.类别 = trim(s.类别, @BLANKS@) AND s.品名 = trim(s.品名, @BLANKS@) AND s.规格 = trim(s.规格, @BLANKS@)
        AND COALESCE(s.类别2, '') = COALESCE(trim(s.类别2, @BLANKS@), '')) OR s.编号 < r.编号))
ORDER BY r.编号;

UPDATE 材料规格表 SET 数量 = (SELECT SUM(g.数量) FROM 材料规格表 g WHERE g.库房编号 = 材料规格表.库房编号 AND trim(g.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(g.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(g.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(g.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')),
    金额 = (SELECT SUM(g.金额) FROM 材料规格表 g WHERE g.库房编号 = 材料规格表.库房编号 AND trim(g.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(g.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(g.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(g.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')),
    单位平均价格 = CASE WHEN (SELECT SUM(g.数量) FROM 材料规格表 g WHERE g.库房编号 = 材料规格表.库房编号 AND trim(g.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(g.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(g.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(g.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')) <> 0
        THEN ROUND(CAST((SELECT SUM(g.金额) FROM 材料规格表 g WHERE g.库房编号 = 材料规格表.库房编号 AND trim(g.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(g.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(g.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(g.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')) / (SELECT SUM(g.数量) FROM 材料规格表 g WHERE g.库房编号 = 材料规格表.库房编号 AND trim(g.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(g.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(g.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(g.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')) AS NUMERIC), 3) ELSE 单位平均价格 END
WHERE (库房编号, trim(类别, @BLANKS@), trim(品名, @BLANKS@), trim(规格, @BLANKS@), COALESCE(trim(类别2, @BLANKS@), '')) IN
    (SELECT r.库房编号, trim(r.类别, @BLANKS@), trim(r.品名, @BLANKS@), trim(r.规格, @BLANKS@), COALESCE(trim(r.类别2, @BLANKS@), '')
     FROM 材料规格表 r WHERE NOT (r.类别 = trim(r.类别, @BLANKS@) AND r.品名 = trim(r.品名, @BLANKS@) AND r.规格 = trim(r.规格, @BLANKS@)
        AND COALESCE(r.类别2, '') = COALESCE(trim(r.类别2, @BLANKS@), ''))
    AND EXISTS (SELECT 1 FROM 材料规格表 s WHERE s.编号 <> r.编号
        AND s.库房编号 = r.库房编号 AND trim(s.类别, @BLANKS@) = trim(r.类别, @BLANKS@) AND trim(s.品名, @BLANKS@) = trim(r.品名, @BLANKS@)
        AND trim(s.规格, @BLANKS@) = trim(r.规格, @BLANKS@) AND COALESCE(trim(s.类别2, @BLANKS@), '') = COALESCE(trim(r.类别2, @BLANKS@), '')
        AND ((s.类别 = trim(s.类别, @BLANKS@) AND s.品名 = trim(s.品名, @BLANKS@) AND s.规格 = trim(s.规格, @BLANKS@)
        AND COALESCE(s.类别2, '') = COALESCE(trim(s.类别2, @BLANKS@), '')) OR s.编号 < r.编号)))
    AND NOT (NOT (材料规格表.类别 = trim(材料规格表.类别, @BLANKS@) AND 材料规格表.品名 = trim(材料规格表.品名, @BLANKS@) AND 材料规格表.规格 = trim(材料规格表.规格, @BLANKS@)
        AND COALESCE(材料规格表.类别2, '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), ''))
    AND EXISTS (SELECT 1 FROM 材料规格表 s WHERE s.编号 <> 材料规格表.编号
        AND s.库房编号 = 材料规格表.库房编号 AND trim(s.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(s.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(s.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(s.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')
        AND ((s.类别 = trim(s.类别, @BLANKS@) AND s.品名 = trim(s.品名, @BLANKS@) AND s.规格 = trim(s.规格, @BLANKS@)
        AND COALESCE(s.类别2, '') = COALESCE(trim(s.类别2, @BLANKS@), '')) OR s.编号 < 材料规格表.编号)));

DELETE FROM 材料规格表 WHERE NOT (材料规格表.类别 = trim(材料规格表.类别, @BLANKS@) AND 材料规格表.品名 = trim(材料规格表.品名, @BLANKS@) AND 材料规格表.规格 = trim(材料规格表.规格, @BLANKS@)
        AND COALESCE(材料规格表.类别2, '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), ''))
    AND EXISTS (SELECT 1 FROM 材料规格表 s WHERE s.编号 <> 材料规格表.编号
        AND s.库房编号 = 材料规格表.库房编号 AND trim(s.类别, @BLANKS@) = trim(材料规格表.类别, @BLANKS@) AND trim(s.品名, @BLANKS@) = trim(材料规格表.品名, @BLANKS@)
        AND trim(s.规格, @BLANKS@) = trim(材料规格表.规格, @BLANKS@) AND COALESCE(trim(s.类别2, @BLANKS@), '') = COALESCE(trim(材料规格表.类别2, @BLANKS@), '')
        AND ((s.类别 = trim(s.类别, @BLANKS@) AND s.品名 = trim(s.品名, @BLANKS@) AND s.规格 = trim(s.规格, @BLANKS@)
        AND COALESCE(s.类别2, '') = COALESCE(trim(s.类别2, @BLANKS@), '')) OR s.编号 < 材料规格表.编号));

-- Then every table's texts. A row that trimming would make another's twin
-- under a unique key of its table (two suppliers of one name) is left as
-- stored and told.
@TRIM_STORED_TEXTS@;
