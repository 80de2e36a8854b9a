-- A write-off and a transfer line are each one row per number: the schema
-- holds that, as it does for the other one-row-per-number documents. Every
-- stored number was drawn inside its save's transaction from the counter
-- table, and a stored row keeps its number when it is saved again, so no
-- table holds a number twice and nothing needs to be renumbered first.
DROP INDEX ix_材料报损表_编号;
CREATE UNIQUE INDEX ux_材料报损表_编号 ON 材料报损表 (编号);
DROP INDEX ix_材料调拨表_编号;
CREATE UNIQUE INDEX ux_材料调拨表_编号 ON 材料调拨表 (编号);
