// The frame events of a USB grabber's capture thread, forwarded to the
// grabber's own event operations (which reach the camera module's callback).
// grabiidc_callback serves the IIDC grabber; grabiidc2_callback the USB3
// Vision grabber.
#pragma once

class grabimpl;
class grabiidc2;

class grabiidc_callback
{
public:
	explicit grabiidc_callback(grabimpl *owner);
	virtual ~grabiidc_callback();

	grabiidc_callback(const grabiidc_callback &) = delete;
	grabiidc_callback &operator=(const grabiidc_callback &) = delete;

	virtual int on_buffer_ready(int index);
	virtual int on_lost_frame();
	virtual int on_vvalid_begin(unsigned value);
	virtual int on_vvalid_end();
	virtual int on_exposure_abort();
	virtual int on_databuffer_ready(int index);
	virtual int on_refreshing();
	virtual int on_resumed(unsigned value);
	virtual int on_disconnected();

protected:
	grabimpl *m_owner;
};

class grabiidc2_callback : public grabiidc_callback
{
public:
	explicit grabiidc2_callback(grabiidc2 *owner);

	int on_buffer_ready(int index) override;
	int on_lost_frame() override;
	int on_vvalid_begin(unsigned value) override;
	int on_vvalid_end() override;
	int on_exposure_abort() override;
	int on_databuffer_ready(int index) override;

private:
	grabiidc2 *m_grabber;
};
