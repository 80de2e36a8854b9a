#pragma once

#include "platform/progress.h"
#include "platform/report/report_template.h"

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace platform::report {

class Report;

// A report laid out for one device and painted there, a page at a time:
// what PagedReport, Report::paint and the outputs call. Laying out measures
// every line's height (the page breaks and the page count need no more) and
// sums the totals; a line's texts are made when its page is painted. All
// lengths are in device pixels.
class PageLayout {
public:
    virtual ~PageLayout() = default;

    // The pages laid out so far: every one once complete.
    virtual int pageCount() const = 0;
    virtual bool complete() const = 0;
    // The next part of the rows measured and placed; at the end the
    // closing lines and the last page. Once the first page is laid out
    // (at once, where it could not come before every row is written), the
    // rows are counted by runs where they can be, and every page laid out
    // from the runs at once. False once complete. Throws DbError.
    virtual bool layOutMore() = 0;
    virtual void layOutPages(int count) = 0;
    virtual void layOutAll() = 0;
    // Every page, laid out, in one pass over the rows in the report's
    // order: each row read once, as it comes, a page begun where its count
    // of lines says; each page painted told to `progress` (pages of all).
    // Throws DbError, and Cancelled when `progress` says stop.
    virtual void paint(QPainter& painter, const Progress& progress = {}) const = 0;
    // Page `index` (laid out) in the device's coordinates; its rows are
    // read in one go. Throws DbError.
    virtual void paintPage(QPainter& painter, int index) const = 0;
};

// The report laid out on `device` (nothing laid out yet); the report, its
// formulas and the device must outlive it.
std::unique_ptr<PageLayout> layOutFor(const Report& report, const Formulas& formulas, QPagedPaintDevice& device);

} // namespace platform::report
