#pragma once

// Blank test PDFs come from the one test PDF builder.
#include "TestPdfs.h"
