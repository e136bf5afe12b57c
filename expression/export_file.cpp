/*
 * Points the shared export stream arbre2 at a truncated file and reports whether it opened.
 */
#include "expression/detail/export_file.h"

#include "expression/detail/globals.h"
#include "expression/expression.h"

using namespace expression_detail;

bool expression_detail::open_export_file(const char* file) {
  if (arbre2.is_open()) arbre2.close();
  // Drops failure flags left by earlier use.
  arbre2.clear();
  if (file == nullptr) return false;
  arbre2.open(file, std::ios::out | std::ios::trunc);
  return arbre2.is_open();
}
