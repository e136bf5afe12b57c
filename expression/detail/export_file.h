// The output file of the Graphviz and LaTeX exports: both write through the one
// process-wide stream arbre2, which each export opens for itself and closes.
#ifndef EXPRESSION_DETAIL_EXPORT_FILE_H
#define EXPRESSION_DETAIL_EXPORT_FILE_H

namespace expression_detail {

// Opens arbre2 for writing on file, truncating an existing file and creating a
// missing one. Returns false, leaving arbre2 closed, when file is null or cannot
// be opened: the export then writes nothing. A stream left open by an earlier
// export is closed first, and stale error flags are cleared.
bool open_export_file(const char* file);

}  // namespace expression_detail

#endif
