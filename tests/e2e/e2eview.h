// The smallest camera view over a simulated grabber: a 16-bit monochrome
// camera whose frame size the grabber reports (or the factory gives), with an exposure time the
// application can set and read. Discovery creates it in the test build of
// the camera module in place of a family view. As the families do, it takes
// its stamps from the grabber when the grabber stamps frames and the module
// trusts it; with markers on it puts overrun markers over two places of
// every device frame (a marker list).
#pragma once

#include "viewgrab.h"

class e2eview : public viewgrab
{
public:
	e2eview();
	explicit e2eview(int markers);
	// A camera whose frame size the view knows (a grabber that does not
	// report one, as the frame grabber boards).
	e2eview(int markers, int width, int height);

	int get_stamptype() override;
	int is_necessary_replace_marker(int flag) override;
	int prepare_replace_marker(framebuffer *fb) override;
	// Where the markers lie in a device frame: the first row and the middle
	// of the third.
	static const int MARKER_OFFSETS[2];

	int initialize(grabbase3 *grabber, grabbase3 *second) override;
	int get_cameraoutput_type(streamtype &st, int frameindex) override;
	int get_grabareaunit(GRABAREAUNIT &unit, int hbin, int vbin) override;
	int get_grabarea(const GRABAREAUNIT &unit, GRABAREA &raw, GRABAREA &user) override;
	int on_set_propertyvalue(zelo_property *prop, int id, double value) override;

	int bufrecord() override;
	int wait_until_recover_trigger() override;
	double get_estimated_bufferfilled() override;
	int setvalue_scanspeed(int speed) override;
	int update_capabilities() override;
	int on_inquire_propertyvalue(zelo_property *prop, int id) override;
	int get_subarray_areaunit(GRABAREAUNIT &unit, int &hbin, int &vbin) override;
	int reconfirm_support_streamtype(int flag) override;
	int is_enable_bufproctype(int type) override;
	int get_highcontrast_param(int &size, double *&weights, int &level, int &factor) override;
	int do_rec_bufframe(int index) override;

private:
	// The grabber's identification texts the view reports: bus, camera
	// id, model and version.
	char m_ids[4][128] = {};
	int m_width;
	int m_height;
	int m_markers;
};
