/* Recording messages the proxy serves. */
#include "recmsgtable.h"

#include "deverr.h"

const recmsgrow g_recmsgrows[] = {
	{ 0x24C3, -1, deverr::INVALIDRECHANDLE },	/* close */
	{ 0x24C5, -1, deverr::INVALIDRECHANDLE },	/* resume */
	{ 0x24C6, -1, deverr::INVALIDRECHANDLE },	/* pause */
	{ 0x24C8, 47, deverr::INVALIDRECHANDLE },	/* lockframe */
	{ 0x24C9, 47, deverr::INVALIDRECHANDLE },	/* copyframe */
	{ 0x24CA, 47, deverr::INVALIDRECHANDLE },	/* writeuserdata */
	{ 0x24CB, 31, deverr::INVALIDRECHANDLE },	/* status */
	{ 0x24CC, 47, deverr::INVALIDRECHANDLE },	/* getuserdata */
	{ 0x24CE, 15, deverr::INVALIDRECHANDLE },	/* copymetadata */
	{ 0x24CF, 15, deverr::INVALIDHANDLE },		/* writemetadata */
	{ 0x24D0, 15, deverr::INVALIDRECHANDLE },	/* lockmetadata */
	{ 0x24D1, 23, deverr::INVALIDRECHANDLE },	/* copymetadatablock */
	{ 0x24D2, 23, deverr::INVALIDRECHANDLE },	/* lockmetadatablock */
	{ 0, 0, 0 },
};
