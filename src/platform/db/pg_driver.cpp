/*
 * Puts a PgConnection behind Qt's SQL driver interface, so that QSqlQuery works on the program's
 * own connection. A PgResult turns each statement into steps for PgConnection::run() and then
 * serves the rows it got back, either a whole answer or a stream read row by row. Values pass as
 * text both ways: pgText() writes bound ones, pgValue() reads columns by the type pgMetaType()
 * gives. The results of one driver share its connection, so a statement run by one of them ends a
 * stream another was still reading.
 */
#include "platform/db/pg_driver.h"

#include "platform/db/pg_text.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace platform {

namespace {

// "HH:MM:SS[.fraction]" as the server writes a time; the milliseconds of
// the fraction.
QTime timeOf(QByteArrayView text)
{
    if (text.size() < 8)
        return {};
    const int hours = text.sliced(0, 2).toInt();
    const int minutes = text.sliced(3, 2).toInt();
    const int seconds = text.sliced(6, 2).toInt();
    int ms = 0;
    // The fraction is cut or filled to three digits: ".25" becomes 250 ms and ".123456" becomes
    // 123.
    if (text.size() > 9 && text.at(8) == '.') {
        QByteArray fraction = text.sliced(9, std::min<qsizetype>(3, text.size() - 9)).toByteArray();
        while (fraction.size() < 3)
            fraction += '0';
        ms = fraction.toInt();
    }
    return QTime(hours, minutes, seconds, ms);
}

// Where a zone written after a time starts ("+08", "-05:30"); -1 for none.
qsizetype zoneAt(QByteArrayView time)
{
    // From 8, past HH:MM:SS. A fraction holds no sign, so the first + or - starts the zone.
    for (qsizetype i = 8; i < time.size(); ++i)
        if (time.at(i) == '+' || time.at(i) == '-')
            return i;
    return -1;
}

// Seconds east of UTC, from a zone that must not be empty. "-05:30" gives -(5 * 3600 + 30 * 60) =
// -19800, and a third part would count as seconds.
int zoneSeconds(QByteArrayView zone)
{
    const int sign = zone.at(0) == '-' ? -1 : 1;
    const QList<QByteArray> parts = zone.sliced(1).toByteArray().split(':');
    int seconds = 0;
    int unit = 3600;
    for (const QByteArray& part : parts) {
        seconds += part.toInt() * unit;
        unit /= 60;
    }
    return sign * seconds;
}

// Under 10 characters there is no full date and the value is null, as for "infinity". Under 19 the
// time is midnight. "2024-03-01 12:00:00+02" is 10:00 UTC, returned in this machine's local time;
// without a zone the clock reading is taken as local time.
QVariant dateTimeOf(QByteArrayView text)
{
    if (text.size() < 10)
        return QDateTime();
    const QDate date = QDate::fromString(QString::fromLatin1(text.sliced(0, 10)), Qt::ISODate);
    if (text.size() < 19)
        return QDateTime(date, QTime(0, 0));
    const QByteArrayView time = text.sliced(11);
    const qsizetype zone = zoneAt(time);
    if (zone < 0)
        return QDateTime(date, timeOf(time));
    return QDateTime(date, timeOf(time.sliced(0, zone)), Qt::OffsetFromUTC, zoneSeconds(time.sliced(zone))).toLocalTime();
}

double doubleOf(QByteArrayView text)
{
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return text.toDouble();
}

QSqlError statementError(const QString& message, const QString& sqlState)
{
    return QSqlError(QStringLiteral("PostgreSQL"), message, QSqlError::StatementError, sqlState);
}

// Rows read from a round trip's answer, or from a stream of them.
class PgResult final : public QSqlResult {
public:
    explicit PgResult(const PgDriver* driver) : QSqlResult(driver) {}
    // The driver may be gone first (its connection removed): then so is
    // everything of the session.
    ~PgResult() override
    {
        if (!driver())
            return;
        endOwnStream();
        if (!prepared_.isEmpty())
            pg().release(prepared_);
    }

    // Makes a round trip's rows this result's own, placed before the first row. A streamed answer
    // must be taken while the connection still runs that stream, as its number is read here, and
    // it can then be read forward only.
    void take(const std::shared_ptr<PgRows>& rows, bool streamed, const QString& sql = {})
    {
        if (!sql.isNull())
            setQuery(sql);
        rows_ = rows;
        row_ = -1;
        stream_ = streamed ? pg().connection().streamNumber() : 0;
        setSelect(rows && rows->givesRows());
        setForwardOnly(streamed || isForwardOnly());
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant handle() const override { return {}; }

    QVariant data(int field) override
    {
        if (!rows_ || row_ < 0 || field < 0 || field >= rows_->columnCount())
            return {};
        return pgValue(*rows_, row_, field);
    }

    bool isNull(int field) override { return !rows_ || row_ < 0 || rows_->isNull(row_, field); }

    bool reset(const QString& sql) override
    {
        detach();
        return answered(pg().connection().run({{PgStep::Kind::Run, {}, sql.toUtf8(), {}}}));
    }

    bool prepare(const QString& sql) override
    {
        detach();
        std::vector<PgStep> steps;
        // Released names are dropped on the server in the same round trip as the new statement,
        // which saves one of their own.
        for (const QByteArray& name : pg().takeReleased())
            steps.push_back({PgStep::Kind::Run, {}, "DEALLOCATE " + name, {}});
        if (!prepared_.isEmpty())
            steps.push_back({PgStep::Kind::Run, {}, "DEALLOCATE " + prepared_, {}});
        prepared_ = pg().newStatementName();
        steps.push_back({PgStep::Kind::Prepare, prepared_, numberedPlaceholders(sql).toUtf8(), {}});
        const std::optional<std::vector<PgAnswer>> answers = pg().connection().run(steps);
        if (!answers) {
            setLastError(QSqlError(QStringLiteral("PostgreSQL"), pg().connection().error(), QSqlError::ConnectionError));
            prepared_.clear();
            return false;
        }
        // The last answer is the Prepare's. If a DEALLOCATE ahead of it was refused, the Prepare
        // is merely Skipped and has no message, so the loop looks for the step that failed.
        if (answers->back().status != PgAnswer::Status::Ok) {
            for (const PgAnswer& answer : *answers)
                if (answer.status == PgAnswer::Status::Failed)
                    setLastError(statementError(answer.message, answer.sqlState));
            prepared_.clear();
            return false;
        }
        return true;
    }

    bool exec() override
    {
        detach();
        if (prepared_.isEmpty())
            return false;
        // The statement stays prepared between runs, so only its name and the values are sent, in
        // the order of the placeholders $1, $2.
        PgStep step{PgStep::Kind::RunPrepared, prepared_, {}, {}};
        for (const QVariant& value : boundValues())
            step.values.push_back(pgText(value));
        return answered(pg().connection().run({step}));
    }

    bool fetch(int i) override
    {
        if (stream_)
            return i == at() + 1 && fetchNext();
        if (!rows_ || i < 0 || i >= rows_->rowCount())
            return false;
        row_ = i;
        setAt(i);
        return true;
    }

    bool fetchFirst() override
    {
        if (stream_)
            return at() == QSql::BeforeFirstRow && fetchNext();
        return fetch(0);
    }

    bool fetchLast() override
    {
        if (stream_)
            return false;
        return rows_ && fetch(rows_->rowCount() - 1);
    }

    bool fetchNext() override
    {
        if (!stream_)
            return fetch(at() < 0 ? 0 : at() + 1);
        // The round trip that began the stream brought its first row, already in rows_, so it is
        // served without asking the connection. The second call is the first to reach nextRow().
        if (at() == QSql::BeforeFirstRow && rows_ && rows_->rowCount() > 0) {
            row_ = 0;
            setAt(0);
            return true;
        }
        PgAnswer failure;
        const std::shared_ptr<PgRows> next = pg().connection().nextRow(stream_, failure);
        if (!next) {
            stream_ = 0;
            row_ = -1;
            if (failure.status == PgAnswer::Status::Failed)
                setLastError(statementError(failure.message, failure.sqlState));
            return false;
        }
        rows_ = next;
        // Each streamed row is a PgRows of one row, so row_ stays 0 while at() counts on.
        row_ = 0;
        setAt(at() + 1);
        return true;
    }

    // -1 during a stream, whose length is not known until it ends.
    int size() override { return rows_ && !stream_ && isSelect() ? rows_->rowCount() : -1; }
    int numRowsAffected() override { return rows_ ? rows_->affected() : -1; }

    QSqlRecord record() const override
    {
        QSqlRecord record;
        if (!rows_ || !isSelect())
            return record;
        for (int c = 0; c < rows_->columnCount(); ++c)
            record.append(QSqlField(rows_->columnName(c), pgMetaType(rows_->columnType(c))));
        return record;
    }

    void detachFromResultSet() override
    {
        // Qt calls this from QSqlQuery::finish(). Reading the stream out frees the connection, and
        // the prepared statement stays for another exec().
        endOwnStream();
        rows_.reset();
        row_ = -1;
    }

    bool nextResult() override { return false; }

private:
    // QSqlResult gives its driver as const, yet running a statement changes the connection. The
    // cast to PgDriver holds because the constructor takes nothing else.
    PgDriver& pg() const { return *const_cast<PgDriver*>(static_cast<const PgDriver*>(driver())); }

    void endOwnStream()
    {
        if (stream_ && driver())
            pg().connection().endStream(stream_);
        stream_ = 0;
    }

    void detach()
    {
        detachFromResultSet();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
    }

    // One statement's answer taken; false with the error where it failed.
    bool answered(const std::optional<std::vector<PgAnswer>>& answers)
    {
        // No answers at all means the connection failed; a refused statement leaves it standing.
        // The error's type tells the two apart.
        if (!answers) {
            setLastError(QSqlError(QStringLiteral("PostgreSQL"), pg().connection().error(), QSqlError::ConnectionError));
            return false;
        }
        const PgAnswer& answer = answers->back();
        if (answer.status != PgAnswer::Status::Ok) {
            setLastError(statementError(answer.message, answer.sqlState));
            return false;
        }
        setLastError(QSqlError());
        take(answer.rows, false);
        return true;
    }

    std::shared_ptr<PgRows> rows_;
    int row_ = -1;
    quint64 stream_ = 0;   // the stream it reads on, while it does
    QByteArray prepared_;
};

} // namespace

PgDriver::PgDriver() = default;

PgDriver::~PgDriver() = default;

QByteArray PgDriver::newStatementName()
{
    // A fresh number each time, so a new statement does not collide with one whose DEALLOCATE is
    // still to be sent.
    return prefix_ + "q" + QByteArray::number(++count_);
}

// To be called right after the round trip that gave `rows`: whether they stream is read from the
// connection as it is now. The caller owns the result.
QSqlResult* PgDriver::resultOf(const std::shared_ptr<PgRows>& rows, const QString& sql) const
{
    auto* result = new PgResult(this);
    result->take(rows, connection_.streaming(), sql);
    return result;
}

bool PgDriver::hasFeature(DriverFeature feature) const
{
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case FinishQuery:
        return true;
    // NamedPlaceholders is among those refused, so Qt rewrites :name to positional marks before
    // prepare() sees the text.
    default:
        return false;
    }
}

bool PgDriver::open(const QString&, const QString&, const QString&, const QString&, int, const QString&)
{
    // QSqlDatabase::open() ends here and is refused; the link is made through
    // PgConnection::connect().
    setLastError(QSqlError(QStringLiteral("PostgreSQL"), QStringLiteral("made by the program's own connection only"),
                           QSqlError::ConnectionError));
    setOpenError(true);
    return false;
}

void PgDriver::close()
{
    connection_.close();
    setOpen(false);
}

bool PgDriver::isOpen() const
{
    // Asks the connection and not Qt's open flag, so a link that failed during a statement shows
    // as closed.
    return connection_.isOpen();
}

QSqlResult* PgDriver::createResult() const
{
    return new PgResult(this);
}

QVariant PgDriver::handle() const
{
    // The address of this driver's PgConnection, not the PGconn that Qt's own PostgreSQL driver
    // gives. It is valid while the driver lives.
    return QVariant::fromValue(static_cast<void*>(&connection_));
}

bool PgDriver::runAlone(const QByteArray& sql)
{
    const std::optional<std::vector<PgAnswer>> answers = connection_.run({{PgStep::Kind::Run, {}, sql, {}}});
    // False covers both a refusal and a lost link. After COMMIT the second leaves open whether the
    // server committed.
    return answers && answers->back().status == PgAnswer::Status::Ok;
}

bool PgDriver::beginTransaction()
{
    return runAlone("BEGIN");
}

bool PgDriver::commitTransaction()
{
    return runAlone("COMMIT");
}

bool PgDriver::rollbackTransaction()
{
    return runAlone("ROLLBACK");
}

QMetaType pgMetaType(unsigned type)
{
    switch (type) {
    case pg_type::kBool:
        return QMetaType(QMetaType::Bool);
    case pg_type::kInt8:
        return QMetaType(QMetaType::LongLong);
    case pg_type::kInt2:
    case pg_type::kInt4:
    case pg_type::kOid:
    case 24:   // regproc
    case 28:   // xid
    case 29:   // cid
        return QMetaType(QMetaType::Int);
    // A numeric becomes a double, so digits past a double's precision, about 15 to 17, are lost.
    // Cast to text in the statement, it arrives whole.
    case pg_type::kNumeric:
    case pg_type::kFloat4:
    case pg_type::kFloat8:
        return QMetaType(QMetaType::Double);
    case pg_type::kDate:
        return QMetaType(QMetaType::QDate);
    case pg_type::kTime:
    case pg_type::kTimeTz:
        return QMetaType(QMetaType::QTime);
    case pg_type::kTimestamp:
    case pg_type::kTimestampTz:
        return QMetaType(QMetaType::QDateTime);
    case pg_type::kBytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

QVariant pgValue(const PgRows& rows, int row, int column)
{
    const QMetaType type = pgMetaType(rows.columnType(column));
    // NULL keeps its column's type: a null integer column gives a null QVariant of type Int.
    if (rows.isNull(row, column))
        return QVariant(type);
    const QByteArrayView text(rows.text(row, column), rows.length(row, column));
    switch (type.id()) {
    case QMetaType::Bool:
        return text.startsWith('t');
    case QMetaType::LongLong:
        return text.toLongLong();
    case QMetaType::Int:
        return text.toInt();
    case QMetaType::Double:
        return doubleOf(text);
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case QMetaType::QTime:
        // QTime has no place for a zone, so it is dropped unconverted: "12:00:00+02" gives 12:00.
        return timeOf(zoneAt(text) < 0 ? text : text.sliced(0, zoneAt(text)));
    case QMetaType::QDateTime:
        return dateTimeOf(text);
    case QMetaType::QByteArray:
        return rows.bytes(row, column);
    default:
        return QString::fromUtf8(text);
    }
}

namespace {

QByteArray bytesAsText(const QByteArray& bytes)
{
    // The server's hex form of bytea: bytes 0x00 0xFF become \x00ff. Hex carries zero bytes, at
    // which a plain text value would end.
    return "\\x" + bytes.toHex();
}

// NULL as Qt's drivers take it: besides an empty value, a null text, byte
// array, date or time (QVariant holds those as values of their own).
bool boundAsNull(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return false;
    }
}

} // namespace

std::optional<QByteArray> pgText(const QVariant& value)
{
    if (boundAsNull(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toUtf8();
    case QMetaType::Bool:
        // 1 and 0 are read by boolean and integer columns alike.
        return value.toBool() ? QByteArray("1") : QByteArray("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (std::isnan(number))
            return QByteArray("NaN");
        if (std::isinf(number))
            return number > 0 ? QByteArray("Infinity") : QByteArray("-Infinity");
        // The fewest digits that read back as the same double: 0.1 goes as 0.1, not with 17
        // digits.
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        // The value's own clock reading with no zone; for a timestamptz the server takes it in the
        // session's time zone.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return bytesAsText(value.toByteArray());
    default:
        return value.toString().toUtf8();
    }
}

PgConnection* pgConnectionOf(const QSqlDatabase& database)
{
    // Null for a database on another driver, such as SQLite. The pointer is the driver's and must
    // not be kept past it.
    auto* driver = dynamic_cast<PgDriver*>(database.driver());
    return driver ? &driver->connection() : nullptr;
}

int postgresSocket(const QSqlDatabase& database)
{
    const PgConnection* connection = pgConnectionOf(database);
    return connection ? connection->socket() : -1;
}

} // namespace platform
