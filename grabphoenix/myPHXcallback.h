// The hooks a Phoenix channel calls on its event thread: the grabber's
// side of frame start, ready buffer and the error events.
#pragma once

// The grabber's hooks of the channel's events; the base does nothing.
class myPHXcallback
{
public:
	virtual ~myPHXcallback() {}
	virtual void on_interrupt_framestart() {}
	virtual void on_interrupt_bufferready() {}
	virtual void on_interrupt_lostframe() {}
	virtual void on_interrupt_fifooverflow() {}
	virtual void on_interrupt_timeout() {}
	virtual void on_interrupt_cxperror() {}
};
