#include "odbc/PostgresTableCopy.h"

#include "odbc/Catalog.h"
#include "odbc/Data.h"
#include "odbc/DatabaseError.h"
#include "odbc/FetchValue.h"
#include "odbc/HexDigits.h"
#include "odbc/Identifier.h"
#include "odbc/ValueKinds.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace qeltraq::odbc {

namespace {

// The types (their fixed oids) whose values are copied.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid NameType = 19;
constexpr Oid Int8Type = 20;
constexpr Oid Int2Type = 21;
constexpr Oid Int4Type = 23;
constexpr Oid TextType = 25;
constexpr Oid JsonType = 114;
constexpr Oid Float4Type = 700;
constexpr Oid Float8Type = 701;
constexpr Oid BpcharType = 1042;
constexpr Oid VarcharType = 1043;
constexpr Oid DateType = 1082;
constexpr Oid TimeType = 1083;
constexpr Oid TimestampType = 1114;
constexpr Oid NumericType = 1700;
constexpr Oid UuidType = 2950;
constexpr Oid JsonbType = 3802;

// The settings of the ODBC session that shape the server's text of a value, or which table a name finds.
constexpr const char* SessionSettings[] = {"client_encoding",    "DateStyle",   "IntervalStyle", "TimeZone",
                                           "extra_float_digits", "search_path", "lc_monetary"};
// A uuid with letters in it, to see how psqlODBC writes one.
constexpr const char* SampleUuid = "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11";

bool CopyReadsTurnedOff() {
    const char* value = std::getenv("QELTRAQ_NO_COPY_READ");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// True when TEXT has the digits of PATTERN ('9') and its other characters where PATTERN has them.
bool Fits(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// A time of day "HH:MM:SS" at the start of TEXT, then nothing or a fraction of one to six digits.
bool PlainTime(std::string_view text) {
    if (text.size() < 8 || !Fits(text.substr(0, 8), "99:99:99")) {
        return false;
    }
    const std::string_view fraction = text.substr(8);
    if (fraction.empty()) {
        return true;
    }
    return fraction.size() >= 2 && fraction.size() <= 7 && fraction[0] == '.' &&
           fraction.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// The plain forms of the ISO style, which psqlODBC writes again as they are: a date of four-digit years,
// a time, a timestamp of both.
bool PlainDate(std::string_view text) {
    return Fits(text, "9999-99-99");
}
bool PlainTimestamp(std::string_view text) {
    return text.size() > 11 && PlainDate(text.substr(0, 10)) && text[10] == ' ' && PlainTime(text.substr(11));
}

} // namespace

std::unique_ptr<PostgresTableCopy> PostgresTableCopy::Open(const Connection& reading,
                                                           const std::string& table, std::size_t columns) {
    const std::string& connInfo = reading.PostgresConnInfo();
    if (connInfo.empty() || columns == 0 || CopyReadsTurnedOff()) {
        return nullptr;
    }
    // The ODBC session's settings and user, and psqlODBC's texts of the values it changes, read through
    // the driver itself.
    std::string probe = "SELECT ";
    for (const char* name : SessionSettings) {
        probe += std::string("pg_catalog.current_setting('") + name + "'), ";
    }
    probe += std::string("current_user, true, false, CAST('") + SampleUuid + "' AS uuid)";
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> texts;
    {
        Statement statement = reading.NewStatement();
        statement.ExecuteDirect(probe);
        if (!statement.Fetch()) {
            return nullptr;
        }
        constexpr std::size_t count = std::size(SessionSettings) + 4;
        for (std::size_t column = 1; column <= count; ++column) {
            std::string value;
            bool isNull = false;
            GetText(statement.Get(), static_cast<SQLUSMALLINT>(column), value, isNull);
            texts.push_back(isNull ? std::string() : value);
        }
    }
    for (std::size_t i = 0; i < std::size(SessionSettings); ++i) {
        settings.emplace_back(SessionSettings[i], texts[i]);
    }
    // The copy's own: bytes in the form read here, and the rows of a plain scan from the table's start.
    settings.emplace_back("bytea_output", "hex");
    settings.emplace_back("synchronize_seqscans", "off");
    settings.emplace_back("max_parallel_workers_per_gather", "0");
    settings.emplace_back("client_min_messages", "warning");

    auto copy = std::make_unique<PostgresTableCopy>();
    if (!copy->reader_.Connect(connInfo, settings)) {
        return nullptr;
    }
    const std::string user = texts[std::size(SessionSettings)];
    if (copy->reader_.CurrentUser() != user) {
        // Another user may see other rows (row security) or none.
        return nullptr;
    }
    copy->query_ = "SELECT * FROM " + QuoteIdentifier(table);
    std::optional<std::vector<Oid>> types = copy->reader_.ColumnTypes(copy->query_);
    if (!types || types->size() != columns) {
        return nullptr;
    }
    copy->types_ = std::move(*types);
    copy->reading_ = &reading;
    copy->trueText_ = texts[std::size(SessionSettings) + 1];
    copy->falseText_ = texts[std::size(SessionSettings) + 2];
    const std::string uuid = texts[std::size(SessionSettings) + 3];
    copy->uuidKnown_ = uuid == SampleUuid || uuid == UpperCase(SampleUuid);
    copy->uuidUpperCase_ = uuid != SampleUuid;
    return copy;
}

PostgresTableCopy::Rendering PostgresTableCopy::RenderingOf(Oid type) const {
    switch (type) {
    case BoolType:
        return trueText_.empty() || falseText_.empty() ? Rendering::Unknown : Rendering::Boolean;
    case ByteaType:
        return Rendering::Bytes;
    case UuidType:
        if (!uuidKnown_) {
            return Rendering::Unknown;
        }
        return uuidUpperCase_ ? Rendering::UpperCase : Rendering::AsIs;
    case DateType:
        return Rendering::Date;
    case TimeType:
        return Rendering::Time;
    case TimestampType:
        return Rendering::Timestamp;
    case NameType:
    case Int8Type:
    case Int2Type:
    case Int4Type:
    case TextType:
    case JsonType:
    case Float4Type:
    case Float8Type:
    case BpcharType:
    case VarcharType:
    case NumericType:
    case JsonbType:
        return Rendering::AsIs;
    default:
        // Timestamps with a time zone (psqlODBC may move them to its own zone), intervals, money, arrays,
        // domains and the rest: psqlODBC rewrites some of them in ways of its own, so they are left to it.
        return Rendering::Unknown;
    }
}

bool PostgresTableCopy::Start(const std::vector<std::int32_t>& types) {
    if (started_ || types.size() != types_.size()) {
        return false;
    }
    renderings_.clear();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const Rendering rendering = RenderingOf(types_[i]);
        // psqlODBC gives the bytes of a bytea, and text for everything else.
        if (rendering == Rendering::Unknown || (rendering == Rendering::Bytes) != IsBinaryKind(types[i])) {
            return false;
        }
        renderings_.push_back(rendering);
    }
    started_ = reader_.Start(query_);
    return started_;
}

std::string PostgresTableCopy::DriverText(const char* type, const std::string& text) {
    const std::string key = std::string(type) + '\t' + text;
    if (const auto found = driverTexts_.find(key); found != driverTexts_.end()) {
        return found->second;
    }
    // The server reads its own text back as the same value, in the same settings.
    std::string answer =
        QueryValue(*reading_, std::string("SELECT CAST(? AS ") + type + ")", text).value_or(std::string());
    if (driverTexts_.size() >= 10000) {
        driverTexts_.clear();
    }
    driverTexts_.emplace(key, answer);
    return answer;
}

void PostgresTableCopy::Render(Rendering rendering, std::string& text) {
    switch (rendering) {
    case Rendering::Date:
        if (!PlainDate(text)) {
            text = DriverText("date", text);
        }
        return;
    case Rendering::Time:
        if (!PlainTime(text)) {
            text = DriverText("time", text);
        }
        return;
    case Rendering::Timestamp:
        if (!PlainTimestamp(text)) {
            text = DriverText("timestamp", text);
        }
        return;
    case Rendering::Boolean:
        if (text == "t") {
            text = trueText_;
        } else if (text == "f") {
            text = falseText_;
        }
        return;
    case Rendering::UpperCase:
        text = UpperCase(std::move(text));
        return;
    case Rendering::Bytes: {
        // bytea's hex form: \x and two digits a byte.
        if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0) {
            throw DatabaseError("a bytea value of the copy is not in its hex form");
        }
        std::size_t out = 0;
        for (std::size_t at = 2; at < text.size(); at += 2) {
            const int high = HexDigit(text[at]);
            const int low = HexDigit(text[at + 1]);
            if (high < 0 || low < 0) {
                throw DatabaseError("a bytea value of the copy is not in its hex form");
            }
            text[out++] = static_cast<char>(high * 16 + low);
        }
        text.resize(out);
        return;
    }
    case Rendering::AsIs:
    case Rendering::Unknown:
        return;
    }
}

bool PostgresTableCopy::FetchRow(const std::vector<std::int32_t>& types, std::vector<std::string>& row) {
    if (!started_ || !reader_.Next(types_.size(), row, nulls_)) {
        return false;
    }
    for (std::size_t i = 0; i < row.size(); ++i) {
        const bool isNull = nulls_[i] != 0;
        if (!isNull) {
            Render(renderings_[i], row[i]);
        }
        ValueFromText(types[i], row[i], isNull);
    }
    return true;
}

} // namespace qeltraq::odbc
