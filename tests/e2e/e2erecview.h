// The test camera of the recording tests: the end-to-end view whose answers
// to a recording session's questions the test sets (image process type,
// pixel type, footer parts, readout direction, high contrast, replace
// marker, the recorded properties, one or two views).
#pragma once

#include "e2eview.h"
#include "e2erecopener.h"

class e2erecview : public e2eview
{
public:
	e2erecview();

	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	void set_knobs(const E2ERECKNOBS &knobs);

	int get_imageprocess_type(int &type, int flag) override;
	int getvalue_pixeltype(int &type, int newapi) override;
	int is_necessary_bidirection_imageprocess() override;
	int get_zeloframefooter_offset(int part, int &offset) override;
	int get_imageattribute_availableflag() override;
	int getvalue_capability_support_bufproctype() override;
	int getvalue_capability_enable_bufproctype() override;
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override;
	int is_prepared_replace_marker() override;
	int get_firstwrite_bufferoffset() override;
	int get_viewgeometry(int view, int32_t geometry[6]) override;

private:
	E2ERECKNOBS m_knobs;
	double m_kernel[9];
};
