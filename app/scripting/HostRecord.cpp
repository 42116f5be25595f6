// The current gage record (the dataset of the gage list) and dates as day numbers.
#include "app/scripting/CalibrationScript.h"
#include "app/scripting/HostRecord.h"
#include "app/scripting/HostRoutines.h"

#include "app/data/DataUnit1.h"
#include "platform/db/DbError.h"

#include <QLocale>

namespace CalibrationScript {

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MsecsPerDay = 86400000.0;

Dataset *gage_record()
{
    if (!DataModule1)
        return nullptr;
    DataModule1->ensure_loaded();   // a script may run before the gages the start left for later were read
    return DataModule1->MasterDataSource.dataset();
}

// The field a read names; a missing record or field ends the run with the data layer's message.
Field read_field(const QString &name)
{
    Dataset *record = gage_record();
    if (!record || !record->isActive() || record->isEmpty())
        throw DbError(QStringLiteral("There is no current gage record"));
    return record->fieldByName(name);
}

}  // namespace

// Whole days since day 0, the time as the fraction (for days before day 0 the fraction still counts forward).
double day_number(const QDateTime &when)
{
    if (!when.isValid())
        return 0;
    const double days = double(DayZero.daysTo(when.date()));
    const double fraction = when.time().msecsSinceStartOfDay() / MsecsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime date_of_day_number(double day)
{
    if (!std::isfinite(day) || std::abs(day) > 3.0e6)
        return QDateTime();
    const double whole = std::trunc(day);
    const int msecs = int(std::llround(std::abs(day - whole) * MsecsPerDay)) % int(MsecsPerDay);
    return QDateTime(DayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(msecs));
}

bool write_field(Dataset *dataset, const QString &name, const std::function<void(Field)> &assign)
{
    if (!dataset || !dataset->isActive() || dataset->isEmpty() || !dataset->findField(name).isValid())
        return false;
    const bool wasEditing = dataset->isEditing();
    dataset->edit();
    try {
        assign(dataset->findField(name));
        dataset->post();
    } catch (...) {
        // The script's own change is taken back; an edit the user had pending stays for the user to save.
        if (!wasEditing)
            dataset->cancel();
        throw;
    }
    return true;
}

namespace routines {

double setfield()
{
    const QString value = str_arg(2, 2);
    return write_field(gage_record(), str_arg(2, 1), [&](Field f) { f.setAsString(value); }) ? True : False;
}

void getfield_s(QString &result)
{
    result = read_field(str_arg(1, 1)).asString();
}

double setdatefield()
{
    const QDateTime when = date_of_day_number(num_arg(2, 2));
    return write_field(gage_record(), str_arg(2, 1), [&](Field f) { f.setAsDateTime(when); }) ? True : False;
}

double getdatefield()
{
    return day_number(read_field(str_arg(1, 1)).asDateTime());
}

double setnumfield()
{
    const double value = num_arg(2, 2);
    return write_field(gage_record(), str_arg(2, 1), [&](Field f) {
        if (f.type() == Field::Integer)
            f.setAsInteger(SaturateInt32(std::trunc(value)));
        else
            f.setAsFloat(value);
    }) ? True : False;
}

double getnumfield()
{
    Dataset *record = gage_record();
    if (!record || !record->isActive() || record->isEmpty())
        return 0;
    const Field field = record->findField(str_arg(1, 1));
    return field.isValid() ? field.asFloat() : 0;
}

double now()
{
    return std::trunc(day_number(QDateTime::currentDateTime()));
}

// Days as 24-hour steps, then months, then years as 12 months; a month step keeps the day of the month where the
// target month has it, else takes its last day.
double incdate()
{
    const qint64 days = trunc_arg(4, 2), months = trunc_arg(4, 3), years = trunc_arg(4, 4);
    double day = num_arg(4, 1) + double(days);
    for (const qint64 step : {months, years * 12}) {
        if (step == 0)
            continue;
        const QDateTime when = date_of_day_number(day);
        if (!when.isValid())
            return day;
        day = day_number(QDateTime(when.date().addMonths(int(qBound(qint64(-120000), step, qint64(120000)))), when.time()));
    }
    return day;
}

void datestring_s(QString &result)
{
    const QDateTime when = date_of_day_number(num_arg(1, 1));
    if (when.isValid())
        result = QLocale().toString(when.date(), QLocale::ShortFormat);
}

}  // namespace routines

}  // namespace CalibrationScript
