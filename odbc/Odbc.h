#pragma once

// The whole database layer in one include.
#include "odbc/Catalog.h"
#include "odbc/Connection.h"
#include "odbc/Data.h"
#include "odbc/DatabaseError.h"
#include "odbc/Diagnostic.h"
#include "odbc/Dialect.h"
#include "odbc/Environment.h"
#include "odbc/Identifier.h"
#include "odbc/NameRules.h"
#include "odbc/PreparedStatement.h"
#include "odbc/Statement.h"
#include "odbc/TransactionGroup.h"
