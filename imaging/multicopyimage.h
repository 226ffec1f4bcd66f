/* Multi-view copy: one copy object per region of interest, run in turn on
 * every frame of a bundle, the outputs packed one after the other. */
#pragma once

#include "copyimage.h"

class multicopyimage : public copyimagebase
{
public:
	multicopyimage();
	~multicopyimage() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int set_procdata(COPYIMG_PROCHDR *hdr) override;
	void set_copyfooterbytes(int bytes) override;
	void set_copybands(copybands *bands) override;

	virtual int initialize(int n, BUNDLEINFO *bundle);
	virtual int setup_roiparam(int i, COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst);
	virtual int setup_roiparam(COPY_STREAMTYPE type, IMAGEPARAM *src, IMAGEPARAM *dst);
	virtual int setup_lutparam(int i, COPYLUTPARAM param);
	virtual int setup_lutparam(COPYLUTPARAM *params);

	int get_viewcount() const { return m_count; }
	copyimage *get_view(int i) const { return i >= 0 && i < m_count ? m_views[i] : nullptr; }

protected:
	/* Builds one view's copy object; the orientation copy by default. */
	virtual copyimage *new_view();
	int create_views(int n, BUNDLEINFO *bundle);

	int32_t m_count = 0;
	copyimage **m_views = nullptr;
	int32_t m_frames = 1;
	int32_t m_framestep = 0;
};

/* Sets the views of a multi-view copy from per-view source and target
 * parameters, folding the halves of tap-interleaved sources side by side.
 * Negative result: the setup failed and the caller discards the object. */
int multicopyimage_setup_views(multicopyimage *m, COPY_STREAMTYPE type, int n, IMAGEPARAM *src,
			       IMAGEPARAM *dst);
