/* The product's name and legal lines: one source for the Windows version resource
   (wendrix.rc) and for the Linux build, which compiles them in. Plain C macros, so that the
   resource compiler's preprocessor reads this file too. */
#ifndef WENDRIX_LEGAL_STRINGS_H
#define WENDRIX_LEGAL_STRINGS_H

#define WENDRIX_PRODUCT_NAME "Ketravo Wendrix"
#define WENDRIX_LEGAL_COPYRIGHT "Copyright (C) 2026 Ketravo Wendrix developers"
#define WENDRIX_LEGAL_TRADEMARKS "Ketravo Wendrix is a trademark of its developers"

#endif
