// Camera discovery for one grabber: asks the grabber for its camera type,
// inquires the camera model over the serial line when the type does not
// tell the family, chooses the view class and makes the view. One such
// thread runs per grabber (and, in selector mode, per shared port).
#pragma once

#include <stdint.h>

#include <atomic>

#include "qThread.h"

class grabbase3;
class viewbase;
class zelobase;
struct CAMERA_REGPARAM;
struct VIEWFACTORY_IDENTITY;

// A model pattern row; a row whose pattern is null ends the table.
struct CAMERAMODEL_ROW
{
	int32_t type;
	const char *pattern;
};

// Classification of the serial inquiry answer, in the order tried.
extern const CAMERAMODEL_ROW cameramodels_serial[];
// Classification of USB3 Vision model strings.
extern const CAMERAMODEL_ROW cameramodels_iidc2usb[];

// Waits of the serial inquiry: a camera answering busy is asked again every
// `busyinterval` ms until `busylimit` ms have passed since the first busy
// answer. Read from the grabber module's root section so that an
// installation (or a test) can shorten them.
struct QUERYCAMERA_WAITS
{
	int32_t busylimit;
	int32_t busyinterval;
};

class qThread_querycamera : public qThread
{
public:
	// argtext: text-form initialisation, else null; options: the option
	// words of a block-form initialisation (ending in 0), else null.
	qThread_querycamera(const char *argtext, const int32_t *options, int inquirytimeout);
	~qThread_querycamera() override;

	void start_query_camera(const char *sectionpath, int index, grabbase3 *grabber, grabbase3 *port);
	// Waits until discovery for this grabber is done; 1 when a view was found.
	int result_query_camera();
	// The view found (given the OEM mode when that is not 0), or null.
	viewbase *get_view();
	// For n = 0: hands the view to a new device object; null otherwise.
	zelobase *get_zelobase(int n);
	int is_view_assigned();
	grabbase3 *get_grabber() const { return m_grabber; }

	int inquire_cameramodel(char *model, int bytes);
	viewbase *query_and_new_view(const CAMERA_REGPARAM &settings);

	// The fake camera's identity: "FakeCamera", "0.00", 139, or the text
	// before and after " ver " of the section's "device.model".
	static void get_fake_identity(const char *devicemodel, VIEWFACTORY_IDENTITY &identity);
	static int get_cameratype(const char *model);
	static int get_actual_cameratype_in_iidc2usb(const char *model);
	static int is_camera_model(const char *model, const char *pattern);

protected:
	int main() override;
	void on_create() override;
	void on_destroy() override;

private:
	void read_settings(CAMERA_REGPARAM &record, int layered);
	int exchange(grabbase3 *comm, char *answer, int bytes);
	viewbase *make_view_at_once();
	viewbase *make_fake_view();
	int is_direct();
	void after_view_at_once();

	std::atomic<int32_t> m_busy;
	viewbase *m_view;
	grabbase3 *m_grabber;
	grabbase3 *m_port;
	int32_t m_index;
	const char *m_sectionpath;
	int32_t m_cameratype;
	const char *m_argtext;
	int32_t m_cancelled;
	int32_t m_handedover;
	uint32_t m_oemmode;
	viewbase *m_partner;
	int32_t m_occupied;
	const int32_t *m_options;
	int32_t m_inquirytimeout;
	int32_t m_started;
	QUERYCAMERA_WAITS m_waits;
};
