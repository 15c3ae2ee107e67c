#pragma once

// The whole database layer in one include.
#include "batch/OdbcCatalog.h"
#include "batch/OdbcConnection.h"
#include "batch/OdbcData.h"
#include "batch/OdbcDatabaseError.h"
#include "batch/OdbcDiagnostic.h"
#include "batch/OdbcEnvironment.h"
#include "batch/OdbcIdentifier.h"
#include "batch/OdbcPreparedStatement.h"
#include "batch/OdbcStatement.h"
