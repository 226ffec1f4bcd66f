// The channel's camera as a forwarder to a camera the test attached: the
// channel keeps calling its simulated camera, which passes each call on.
#include "phxsim_attach.h"

#include "camsim.h"
#include "phxsim_model.h"

namespace {

class attachedcam : public camsim
{
public:
	explicit attachedcam(serialcam *target) : m_target(target) {}

	std::string answer(const std::string &command) override { return m_target->answer(command); }
	void set_baud(int baud) override
	{
		camsim::set_baud(baud);
		m_target->set_baud(baud);
	}
	void set_ccline(int line, int state) override
	{
		camsim::set_ccline(line, state);
		m_target->set_ccline(line, state);
	}
	void pulse() override
	{
		camsim::pulse();
		m_target->pulse();
	}

private:
	serialcam *m_target;
};

} // namespace

int phxsim_attach_serialcam(int board, int position, serialcam *camera)
{
	phxsim::state &s = phxsim::sim();
	std::lock_guard<std::mutex> g(s.lock);
	phxsim::channel *c = phxsim::find_channel(s, board, position);
	if (c == nullptr || camera == nullptr)
		return 0;
	c->camera.reset(new attachedcam(camera));
	return 1;
}
