// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The ZIP archive's form with a deflate plan of its own, for a run that chooses how its member
// is deflated; MakeZipListForm(file) takes the machine's (MachineDeflatePlan).
#pragma once

#include <memory>

#include "filelist/forms/list_form.h"
#include "filelist/forms/parallel_deflate.h"

std::unique_ptr<ListForm> MakeZipListForm(TextFile& file, const DeflatePlan& plan);
