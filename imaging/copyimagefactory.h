/* Factories of the copy objects; the grabber calls them when it allocates
 * its capture buffers. Each returns the new object or null. */
#pragma once

#include "copyimagebase.h"

/* Null also when the region is refused; the other single-view factories do not report that. */
copyimagebase *new_copyimage_interleave(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst);
/* A null bundle means one frame with rows of the stream type's own length. */
copyimagebase *new_copyimage_verticalbundled(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					     BUNDLEINFO *bundle);
/* A null bundle, or one counting less than one frame, is taken as one frame. */
copyimagebase *new_copyimage_readoutbidirection(COPY_STREAMTYPE type, IMAGEPARAM src,
						IMAGEPARAM dst, BUNDLEINFO *bundle);
copyimagebase *new_copyimage_packed_2tapY12(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					    BUNDLEINFO *bundle);
/* A nonzero flag selects pack type 2, which splits large frames over band workers. */
copyimagebase *new_copyimage_packed_iidcMono12(COPY_STREAMTYPE type, IMAGEPARAM src,
					       IMAGEPARAM dst, BUNDLEINFO *bundle, int flag);
copyimagebase *new_copyimage_digitalbinning(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
					    BUNDLEINFO *bundle);
copyimagebase *new_copyimage_processemulation(COPY_STREAMTYPE type, IMAGEPARAM src,
					      IMAGEPARAM dst, BUNDLEINFO *bundle);
copyimagebase *new_copyimage_qvtformat(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst,
				       BUNDLEINFO *bundle);
/* src and dst are arrays of n views; null is returned for n below 1, a null array or a view that
   cannot be set up. */
copyimagebase *new_copyimage_multiview(COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
				       IMAGEPARAM *dst, BUNDLEINFO *bundle);
copyimagebase *new_copyimage_multiview_packed_iidcMono12(COPY_STREAMTYPE type, int n,
							 IMAGEPARAM *src, IMAGEPARAM *dst,
							 BUNDLEINFO *bundle);
copyimagebase *new_copyimage_multiview_qvtformat(COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
						 IMAGEPARAM *dst, BUNDLEINFO *bundle);
