// libzip and libxlsxwriter bound at their first call. The program calls their
// functions as declared in their headers; these definitions stand in for the
// libraries at link time and hand each call on to the library once it is
// loaded (the libraries and what they bring along, OpenSSL's libcrypto among
// them, no longer load with the program). A function used anywhere in the
// program needs its stand-in here: the link names any that is missing.
// Without the library every call fails the way the library reports failure.

#include "platform/late_library.h"

#include <xlsxwriter.h>
#include <zip.h>

namespace {

template <class Function>
Function zipFunction(const char* name)
{
    // The number after .so stands for the library's binary interface, so it has to fit the zip.h
    // the program is built with: callers hand over structs such as zip_stat_t laid out by that
    // header.
    return reinterpret_cast<Function>(platform::lateSymbol("libzip.so.4", "libzip.so", name));
}

// Kept apart from zipFunction because the two libraries are looked up by different file names; one
// can be absent while the other works.
template <class Function>
Function xlsxFunction(const char* name)
{
    return reinterpret_cast<Function>(platform::lateSymbol("libxlsxwriter.so.4", "libxlsxwriter.so", name));
}

// Literals that live as long as the program, since the text functions below return them as plain
// pointers. Callers must not free or change them.
const char* const kZipMissing = "libzip is not installed";
const char* const kXlsxMissing = "libxlsxwriter is not installed";

} // namespace

extern "C" {

// The pattern of every function here: look the real one up once, pass the arguments through
// unchanged, or answer with a failure value. The signature has to match the header exactly,
// because C linkage allows no overload beside the declared one.
zip_t* zip_open(const char* path, int flags, int* error)
{
    // Set at the first call, and by one thread only if several arrive together. A null is kept
    // too, so a library installed while the program runs is not noticed by a function that has
    // already been called. The decltype only reads the type; the address comes from the string.
    static const auto real = zipFunction<decltype(&zip_open)>("zip_open");
    if (real)
        return real(path, flags, error);
    // libzip lets callers pass null when they don't want the code. ZIP_ER_OPEN is one that
    // zipProblemText has its own words for.
    if (error)
        *error = ZIP_ER_OPEN;
    return nullptr;
}

// With the real library a failed close leaves the archive allocated, and the caller still has to
// call zip_discard. Without it no archive exists, as both opening functions return null.
int zip_close(zip_t* archive)
{
    static const auto real = zipFunction<decltype(&zip_close)>("zip_close");
    return real ? real(archive) : -1;
}

void zip_discard(zip_t* archive)
{
    static const auto real = zipFunction<decltype(&zip_discard)>("zip_discard");
    if (real)
        real(archive);
}

// Has no return value to report failure with, so the struct itself must be left filled in: callers
// go on to pass it to other functions.
void zip_error_init_with_code(zip_error_t* error, int code)
{
    static const auto real = zipFunction<decltype(&zip_error_init_with_code)>("zip_error_init_with_code");
    if (real) {
        real(error, code);
        return;
    }
    // A null str means the struct owns no text, so zip_error_fini can do nothing without the
    // library and still leak nothing.
    error->zip_err = code;
    error->sys_err = 0;
    error->str = nullptr;
}

void zip_error_fini(zip_error_t* error)
{
    static const auto real = zipFunction<decltype(&zip_error_fini)>("zip_error_fini");
    if (real)
        real(error);
}

// The library's text belongs to the error struct and goes with zip_error_fini; copy it before that
// call.
const char* zip_error_strerror(zip_error_t* error)
{
    static const auto real = zipFunction<decltype(&zip_error_strerror)>("zip_error_strerror");
    return real ? real(error) : kZipMissing;
}

const char* zip_strerror(zip_t* archive)
{
    static const auto real = zipFunction<decltype(&zip_strerror)>("zip_strerror");
    return real ? real(archive) : kZipMissing;
}

const char* zip_file_strerror(zip_file_t* file)
{
    static const auto real = zipFunction<decltype(&zip_file_strerror)>("zip_file_strerror");
    return real ? real(file) : kZipMissing;
}

// libzip answers -1 for a name that isn't in the archive as well, so this result alone doesn't
// tell a missing entry from a missing library.
zip_int64_t zip_name_locate(zip_t* archive, const char* name, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_name_locate)>("zip_name_locate");
    return real ? real(archive, name, flags) : -1;
}

// A loop counting from 0 up to this result runs no rounds on -1.
zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_get_num_entries)>("zip_get_num_entries");
    return real ? real(archive, flags) : -1;
}

const char* zip_get_name(zip_t* archive, zip_uint64_t index, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_get_name)>("zip_get_name");
    return real ? real(archive, index, flags) : nullptr;
}

zip_file_t* zip_fopen(zip_t* archive, const char* name, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_fopen)>("zip_fopen");
    return real ? real(archive, name, flags) : nullptr;
}

// On -1 without the library stat is left as the caller passed it, so its fields may be read only
// after a 0.
int zip_stat(zip_t* archive, const char* name, zip_flags_t flags, zip_stat_t* stat)
{
    static const auto real = zipFunction<decltype(&zip_stat)>("zip_stat");
    return real ? real(archive, name, flags, stat) : -1;
}

// On success the archive takes over source; on -1 it still belongs to the caller, who must release
// it with zip_source_free. The same holds for zip_file_add.
int zip_file_replace(zip_t* archive, zip_uint64_t index, zip_source_t* source, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_file_replace)>("zip_file_replace");
    return real ? real(archive, index, source, flags) : -1;
}

int zip_set_file_compression(zip_t* archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t flags)
{
    static const auto real = zipFunction<decltype(&zip_set_file_compression)>("zip_set_file_compression");
    return real ? real(archive, index, method, flags) : -1;
}

zip_error_t* zip_get_error(zip_t* archive)
{
    static const auto real = zipFunction<decltype(&zip_get_error)>("zip_get_error");
    return real ? real(archive) : nullptr;
}

zip_error_t* zip_file_get_error(zip_file_t* file)
{
    static const auto real = zipFunction<decltype(&zip_file_get_error)>("zip_file_get_error");
    return real ? real(file) : nullptr;
}

// Without the library the answer is ZIP_ER_INTERNAL whatever the struct holds.
int zip_error_code_zip(const zip_error_t* error)
{
    static const auto real = zipFunction<decltype(&zip_error_code_zip)>("zip_error_code_zip");
    return real ? real(error) : ZIP_ER_INTERNAL;
}

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_fopen_index)>("zip_fopen_index");
    return real ? real(archive, index, flags) : nullptr;
}

// Returns the bytes read: 0 is the end of the entry, -1 a failure, so a reading loop has to tell
// the two apart.
zip_int64_t zip_fread(zip_file_t* file, void* buffer, zip_uint64_t length)
{
    static const auto real = zipFunction<decltype(&zip_fread)>("zip_fread");
    return real ? real(file, buffer, length) : -1;
}

// Unlike its neighbours this returns an error code, with 0 for success, hence ZIP_ER_INTERNAL in
// place of -1.
int zip_fclose(zip_file_t* file)
{
    static const auto real = zipFunction<decltype(&zip_fclose)>("zip_fclose");
    return real ? real(file) : ZIP_ER_INTERNAL;
}

// When null comes back the data has not been taken over, even with freeWhenDone set: the caller
// still owns the buffer.
zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t length, int freeWhenDone)
{
    static const auto real = zipFunction<decltype(&zip_source_buffer)>("zip_source_buffer");
    return real ? real(archive, data, length, freeWhenDone) : nullptr;
}

void zip_source_free(zip_source_t* source)
{
    static const auto real = zipFunction<decltype(&zip_source_free)>("zip_source_free");
    if (real)
        real(source);
}

// Needs no archive, so it can feed zip_open_from_source. Without the library error is not written
// and keeps what the caller put there.
zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freeWhenDone, zip_error_t* error)
{
    static const auto real = zipFunction<decltype(&zip_source_buffer_create)>("zip_source_buffer_create");
    return real ? real(data, length, freeWhenDone, error) : nullptr;
}

// Adds a reference that a later zip_source_free must give back. Holding one keeps the source
// readable after the archive that took it over is closed.
void zip_source_keep(zip_source_t* source)
{
    static const auto real = zipFunction<decltype(&zip_source_keep)>("zip_source_keep");
    if (real)
        real(source);
}

// A successful open hands source to the archive; after null the caller still has to free it.
zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    static const auto real = zipFunction<decltype(&zip_open_from_source)>("zip_open_from_source");
    return real ? real(source, flags, error) : nullptr;
}

int zip_source_stat(zip_source_t* source, zip_stat_t* stat)
{
    static const auto real = zipFunction<decltype(&zip_source_stat)>("zip_source_stat");
    return real ? real(source, stat) : -1;
}

// Reading a source goes open, read until 0, close; a failed open must not be followed by reads.
int zip_source_open(zip_source_t* source)
{
    static const auto real = zipFunction<decltype(&zip_source_open)>("zip_source_open");
    return real ? real(source) : -1;
}

zip_int64_t zip_source_read(zip_source_t* source, void* data, zip_uint64_t length)
{
    static const auto real = zipFunction<decltype(&zip_source_read)>("zip_source_read");
    return real ? real(source, data, length) : -1;
}

int zip_source_close(zip_source_t* source)
{
    static const auto real = zipFunction<decltype(&zip_source_close)>("zip_source_close");
    return real ? real(source) : -1;
}

zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags)
{
    static const auto real = zipFunction<decltype(&zip_file_add)>("zip_file_add");
    return real ? real(archive, name, source, flags) : -1;
}

lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options)
{
    static const auto real = xlsxFunction<decltype(&workbook_new_opt)>("workbook_new_opt");
    return real ? real(filename, options) : nullptr;
}

lxw_format* workbook_add_format(lxw_workbook* workbook)
{
    static const auto real = xlsxFunction<decltype(&workbook_add_format)>("workbook_add_format");
    return real ? real(workbook) : nullptr;
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* name)
{
    static const auto real = xlsxFunction<decltype(&workbook_add_worksheet)>("workbook_add_worksheet");
    return real ? real(workbook, name) : nullptr;
}

// The library writes the file and frees the workbook here, so the pointer is dead afterwards. The
// error code makes a missing library show even to a caller that checks only this last step.
lxw_error workbook_close(lxw_workbook* workbook)
{
    static const auto real = xlsxFunction<decltype(&workbook_close)>("workbook_close");
    return real ? real(workbook) : LXW_ERROR_CREATING_XLSX_FILE;
}

void format_set_num_format(lxw_format* format, const char* numberFormat)
{
    static const auto real = xlsxFunction<decltype(&format_set_num_format)>("format_set_num_format");
    if (real)
        real(format, numberFormat);
}

void format_set_align(lxw_format* format, uint8_t alignment)
{
    static const auto real = xlsxFunction<decltype(&format_set_align)>("format_set_align");
    if (real)
        real(format, alignment);
}

// The code libxlsxwriter itself gives for a null argument, which fits: without the library there
// is no sheet to pass. The worksheet_write functions below answer the same.
lxw_error worksheet_set_column(lxw_worksheet* sheet, lxw_col_t first, lxw_col_t last, double width,
                               lxw_format* format)
{
    static const auto real = xlsxFunction<decltype(&worksheet_set_column)>("worksheet_set_column");
    return real ? real(sheet, first, last, width, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

// The header declares a writable char*, so the cast is needed to return the literal; writing
// through the result is not allowed.
char* lxw_strerror(lxw_error error)
{
    static const auto real = xlsxFunction<decltype(&lxw_strerror)>("lxw_strerror");
    return real ? real(error) : const_cast<char*>(kXlsxMissing);
}

lxw_error worksheet_write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, double number,
                                 lxw_format* format)
{
    static const auto real = xlsxFunction<decltype(&worksheet_write_number)>("worksheet_write_number");
    return real ? real(sheet, row, column, number, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

lxw_error worksheet_write_string(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const char* text,
                                 lxw_format* format)
{
    static const auto real = xlsxFunction<decltype(&worksheet_write_string)>("worksheet_write_string");
    return real ? real(sheet, row, column, text, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

lxw_error worksheet_write_datetime(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, lxw_datetime* moment,
                                   lxw_format* format)
{
    static const auto real = xlsxFunction<decltype(&worksheet_write_datetime)>("worksheet_write_datetime");
    return real ? real(sheet, row, column, moment, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

lxw_error worksheet_write_boolean(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, int value,
                                  lxw_format* format)
{
    static const auto real = xlsxFunction<decltype(&worksheet_write_boolean)>("worksheet_write_boolean");
    return real ? real(sheet, row, column, value, format) : LXW_ERROR_NULL_PARAMETER_IGNORED;
}

} // extern "C"
