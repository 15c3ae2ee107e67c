# The Debian package, made by CPack from the install rules (scripts/package). Its runtime dependencies are
# found by dpkg-shlibdeps from the installed programs; the ones no program links come below.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qeltraq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qeltraq")
set(CPACK_PACKAGE_CONTACT "Qeltraq maintainers <maintainers@qeltraq.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch geocoder for database tables reached through ODBC")
# Lines under 80 characters: apt and dpkg show them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "Qeltraq Corvel Edition sends every row of a database table (or CSV file) to
one function of a geocoding engine library and writes the accepted rows to an
output table or file and the rejected rows to an error table or file. The
wizard (qeltraq) builds, runs and saves a job; qeltraq-batch runs saved jobs
headless, checks them, re-runs corrected rejects and exports the results as
GIS layers. The package carries a reference engine (libqelgeo.so.1) and a
maker of a sample database for it.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine is found in the package's own tree, not in any other package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/qelgeo)
# The command-line tools of the driver manager (isql, odbcinst) and, for the wizard to open a window, Qt's
# platform plugins; the SQLite3 ODBC driver serves the sample database and CSV jobs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "unixodbc")
if(QELTRAQ_BUILD_WIZARD)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libsqliteodbc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, gdal-bin")

include(CPack)
