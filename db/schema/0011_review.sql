-- Review levels per site: one row per site and reviewable document kind,
-- 审核级别 the number of review levels (0, 1 or 2) that a document of that
-- kind saved at that site must pass. A document copies its level at save.
CREATE TABLE 功能审核级别表 (
    工地名称 VARCHAR(50) NOT NULL,
    功能名称 VARCHAR(30) NOT NULL,
    审核级别 INTEGER NOT NULL DEFAULT 0,
    UNIQUE (工地名称, 功能名称)
);
