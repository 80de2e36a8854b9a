-- Each site's requisition units, the pickers of each unit and the progress
-- stages of the site. Documents store the chosen unit, picker and stage by
-- name, so these rows may be renamed or deleted without touching them.
-- Numbers run within their site (pickers within site and unit); the window
-- offers the next one and the save takes the next free one.

-- One requisition unit (crew, sub-contract team or department) of a site.
CREATE TABLE 承包商 (
    工地编号 INTEGER NOT NULL,
    承包商编号 INTEGER NOT NULL,
    承包商名称 VARCHAR(50),
    PRIMARY KEY (工地编号, 承包商编号)
);

CREATE INDEX ix_承包商_工地编号承包商名称 ON 承包商 (工地编号, 承包商名称);

-- One person allowed to collect material for a unit of a site. A name
-- appears once per unit.
CREATE TABLE 提货人 (
    工地编号 INTEGER NOT NULL,
    承包商编号 INTEGER NOT NULL,
    提货人编号 INTEGER NOT NULL,
    提货人姓名 VARCHAR(50),
    PRIMARY KEY (工地编号, 承包商编号, 提货人编号),
    UNIQUE (工地编号, 承包商编号, 提货人姓名)
);

-- One stage of the works of a site, to which material use is booked.
CREATE TABLE 工程进度表 (
    工地编号 INTEGER NOT NULL,
    进度编号 INTEGER NOT NULL,
    进度标志 VARCHAR(30),
    PRIMARY KEY (工地编号, 进度编号)
);

-- Site and project names are the keys every other table names them by:
-- two workstations saving the same new name at once must not both succeed.
CREATE UNIQUE INDEX ux_工地名称_工地名称 ON 工地名称 (工地名称);
CREATE UNIQUE INDEX ux_工程项目表_工程项目名称 ON 工程项目表 (工程项目名称)
