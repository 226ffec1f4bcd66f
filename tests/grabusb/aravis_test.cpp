// The simulated USB3 Vision camera against an independent host, Aravis over
// libusb 1.0, in this process under umockdev's preload: the camera is found
// as a USB3 Vision device, its bootstrap strings and GenICam description are
// read, and the frames streamed carry the pixels, block ids and time stamps
// the camera sent.
#include <gtest/gtest.h>

#include <arv.h>
#include <string.h>

#include <string>
#include <vector>

#include "u3vcam.h"
#include "usbsim.h"

namespace {

uint32_t sirm_write(const u3vcam &cam, uint64_t offset)
{
	uint32_t v = 0;
	bool seen = false;
	for (const auto &w : cam.register_writes()) {
		if (w.first == cam.config().sirm + offset && w.second.size() == 4) {
			memcpy(&v, w.second.data(), 4);
			seen = true;
		}
	}
	return seen ? v : 0;
}

// One camera, found, described and streaming `frames` frames.
void find_describe_stream(const char *serial, uint32_t width, uint32_t height, uint32_t alignshift, int frames)
{
	usbsim_spec spec;
	spec.serial = serial;
	u3vcam_config config;
	config.framed = true;
	config.width = width;
	config.height = height;
	config.pixelformat = 0x01080001;  // Mono8
	config.imagebytes = width * height;
	config.alignshift = alignshift;
	u3vcam cam(spec, config);
	ASSERT_FALSE(cam.plug().empty());

	arv_update_device_list();
	int found = -1;
	for (unsigned i = 0; i < arv_get_n_devices(); i++) {
		const char *protocol = arv_get_device_protocol(i);
		const char *sn = arv_get_device_serial_nbr(i);
		if (protocol && sn && std::string(protocol) == "USB3Vision" && spec.serial == sn)
			found = (int)i;
	}
	ASSERT_GE(found, 0) << "Aravis lists no USB3 Vision device of serial " << spec.serial;
	EXPECT_EQ(spec.manufacturer, arv_get_device_vendor(found));
	EXPECT_EQ(spec.product, arv_get_device_model(found));

	GError *error = nullptr;
	ArvCamera *camera = arv_camera_new(arv_get_device_id(found), &error);
	ASSERT_NE(nullptr, camera) << (error ? error->message : "");
	ArvDevice *device = arv_camera_get_device(camera);
	size_t xmlbytes = 0;
	const char *xml = arv_device_get_genicam_xml(device, &xmlbytes);
	ASSERT_NE(nullptr, xml);
	EXPECT_EQ(cam.description(), std::string(xml, xmlbytes));
	EXPECT_EQ(spec.manufacturer, arv_camera_get_vendor_name(camera, &error));
	EXPECT_EQ(spec.product, arv_camera_get_model_name(camera, &error));
	EXPECT_EQ(spec.serial, arv_device_get_string_feature_value(device, "DeviceSerialNumber", &error));
	EXPECT_EQ((gint64)width, arv_camera_get_integer(camera, "Width", &error));
	EXPECT_EQ((gint64)height, arv_camera_get_integer(camera, "Height", &error));
	EXPECT_STREQ("Mono8", arv_camera_get_pixel_format_as_string(camera, &error));
	const unsigned payload = arv_camera_get_payload(camera, &error);
	ASSERT_EQ(width * height, payload);
	ASSERT_EQ(nullptr, error) << error->message;

	ArvStream *stream = arv_camera_create_stream(camera, nullptr, nullptr, &error);
	ASSERT_NE(nullptr, stream) << (error ? error->message : "");
	for (int i = 0; i < 4; i++)
		arv_stream_push_buffer(stream, arv_buffer_new(payload, nullptr));
	arv_camera_set_acquisition_mode(camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
	arv_camera_start_acquisition(camera, &error);
	ASSERT_EQ(nullptr, error) << error->message;

	std::vector<guint64> ids;
	for (int n = 0; n < frames; n++) {
		// A bound on a lost stream, not a measure of speed.
		ArvBuffer *b = arv_stream_timeout_pop_buffer(stream, 60000000);
		ASSERT_NE(nullptr, b) << "frame " << n << " never arrived";
		EXPECT_EQ(ARV_BUFFER_STATUS_SUCCESS, arv_buffer_get_status(b));
		size_t bytes = 0;
		const uint8_t *data = static_cast<const uint8_t *>(arv_buffer_get_data(b, &bytes));
		const guint64 id = arv_buffer_get_frame_id(b);
		ids.push_back(id);
		EXPECT_EQ(payload, bytes);
		EXPECT_EQ((id + 1) * 1000000u, arv_buffer_get_timestamp(b));
		EXPECT_EQ((gint)width, arv_buffer_get_image_width(b));
		EXPECT_EQ((gint)height, arv_buffer_get_image_height(b));
		size_t wrong = 0;
		for (size_t i = 0; i < bytes; i++)
			wrong += data[i] != u3v_pattern((int64_t)id, (int64_t)i);
		EXPECT_EQ(0u, wrong) << "frame " << id;
		arv_stream_push_buffer(stream, b);
	}
	arv_camera_stop_acquisition(camera, &error);
	EXPECT_EQ(nullptr, error);
	g_object_unref(stream);
	g_object_unref(camera);

	// Frames in order, none lost; the host wrote its stream sizes, which
	// hold the payload.
	for (size_t i = 1; i < ids.size(); i++)
		EXPECT_EQ(ids[i - 1] + 1, ids[i]);
	EXPECT_GE(sirm_write(cam, 0x18), U3V_LEADERBYTES);
	EXPECT_GE(sirm_write(cam, 0x2C), U3V_TRAILERBYTES);
	EXPECT_GE((uint64_t)sirm_write(cam, 0x1C) * sirm_write(cam, 0x20) + sirm_write(cam, 0x24) + sirm_write(cam, 0x28),
		  (uint64_t)payload);
}

// Frames of two 16 KiB URBs and a part; frames larger than one payload
// transfer (several transfers and a final one) at an alignment of 8.
TEST(Aravis, FindsDescribesAndStreamsTheSimulatedCamera)
{
	usbsim::instance();
	find_describe_stream("A0815", 40, 600, 0, 6);
	find_describe_stream("A0816", 1100, 1000, 3, 2);
	arv_shutdown();
}

} // namespace
