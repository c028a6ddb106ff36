#include "filelist/file_list.h"

// The download list itself comes with the list writer; until then an accepted configuration
// leaves ZEVEZOD.DAT empty.
void FileList::WriteFileList() {}
