// Passwords out of shown texts, in every form a connection text may hold one.

#include "odbc/Secrets.h"

#include <gtest/gtest.h>

namespace qeltraq::odbc {
namespace {

TEST(MaskSecrets, HidesEveryFormOfPasswordAndKeepsTheRest) {
    struct Case {
        const char* Text;
        const char* Masked;
    } cases[] = {
        {"DSN=x;UID=me;PWD=secret", "DSN=x;UID=me;PWD=***"},
        {"Driver={PostgreSQL Unicode};Server=h;Password={se;cr}}et};Port=5",
         "Driver={PostgreSQL Unicode};Server=h;Password=***;Port=5"},
        {"DSN=x;pwd = my secret;UID=me", "DSN=x;pwd = ***;UID=me"},
        // psqlODBC passes pqopt on to libpq: its options are libpq's.
        {"Driver=PostgreSQL;Server=h;pqopt={sslmode=require password=secret host=h2}",
         "Driver=PostgreSQL;Server=h;pqopt={sslmode=require password=*** host=h2}"},
        {"Driver=PostgreSQL;pqopt={password='se cret' sslpassword=k}",
         "Driver=PostgreSQL;pqopt={password=*** sslpassword=***}"},
        // GDAL's PostgreSQL destinations: libpq's options after "PG:", or a URI.
        {"PG:host=h dbname=d password=secret user=u", "PG:host=h dbname=d password=*** user=u"},
        {"PG:host=h password='a b\\'c' user=u", "PG:host=h password=*** user=u"},
        {"PG:postgresql://me:secret@h:5432/d?sslmode=require",
         "PG:postgresql://me:***@h:5432/d?sslmode=require"},
        {"PG:postgresql://h/d?user=me&password=secret", "PG:postgresql://h/d?user=me&password=***"},
        // A message that quotes one: the value ends at the first blank.
        {"cannot open PG:dbname=d PASSWORD=secret: connection refused",
         "cannot open PG:dbname=d PASSWORD=*** connection refused"},
        // Nothing to hide.
        {"Driver=SQLite3;Database=/data/pwd.sqlite", "Driver=SQLite3;Database=/data/pwd.sqlite"},
        {"DSN=QeltraqSample", "DSN=QeltraqSample"},
        {"passwordless=1;x=2", "passwordless=1;x=2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskSecrets(c.Text), c.Masked) << c.Text;
    }
}

} // namespace
} // namespace qeltraq::odbc
