// The "MessageController" sub-controller: ties a text field to the controller's message text and
// sends the text and a block of bytes to the processor when a tag-1000 control is released.
#pragma once

#include "SubControllerViews.h"

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>

template <typename ControllerType>
class EffUIMessageController : public MyCompanyName::IMessageSubController,
                               public MyCompanyName::IMessageTextFieldListener
{
public:
    static constexpr int32_t kSendTag = 1000;
    static constexpr uint32_t kBinarySize = 100;

    explicit EffUIMessageController (ControllerType* controller_) : controller (controller_) {}

    ~EffUIMessageController() override
    {
        forgetTextField();
        if (controller)
            controller->removeMessageController (this);
    }

    EffUIMessageController (const EffUIMessageController&) = delete;
    EffUIMessageController& operator= (const EffUIMessageController&) = delete;

    void verifyTextField (MyCompanyName::IMessageTextField* field) override
    {
        if (!field)
            return;
        if (field != textEdit)
        {
            forgetTextField(); // the newer field is served
            textEdit = field;
            textEdit->addTextFieldListener (this);
        }
        if (controller)
        {
            char text[kStoredTextBytes];
            controller->getMessageText (text, static_cast<int32_t> (sizeof (text)));
            textEdit->setText (text);
        }
    }

    void controlEndEdit (MyCompanyName::IMessageControl* control) override
    {
        if (!control || control->getTag() != kSendTag || !(control->getValue() > 0.5f))
            return;
        if (controller && textEdit)
        {
            const char* text = textEdit->getText();
            controller->sendTextMessage (text ? text : "");
        }
        control->setValue (0.f);
        control->redraw();
        if (!controller)
            return;
        if (Steinberg::Vst::IMessage* message = controller->allocateMessage())
        {
            message->setMessageID ("BinaryMessage");
            if (Steinberg::Vst::IAttributeList* attributes = message->getAttributes())
            {
                uint8_t data[kBinarySize];
                for (uint32_t i = 0; i < kBinarySize; ++i)
                    data[i] = static_cast<uint8_t> (i);
                attributes->setBinary ("MyData", data, kBinarySize);
                controller->sendMessage (message);
            }
            message->release();
        }
    }

    void textFieldLostFocus (MyCompanyName::IMessageTextField* field) override
    {
        if (field && field == textEdit && controller)
            controller->storeMessageText (field->getText());
    }

    void textFieldWillDelete (MyCompanyName::IMessageTextField* field) override
    {
        if (field && field == textEdit)
            forgetTextField();
    }

    // The controller's text pushed into the served field (after a controller state load).
    void showText (const char* utf8)
    {
        if (textEdit)
            textEdit->setText (utf8);
    }

    // The controller is going first; nothing may call back into it.
    void controllerGone() { controller = nullptr; }

private:
    // 127 UTF-16 units take at most 381 bytes of UTF-8.
    static constexpr int32_t kStoredTextBytes = 127 * 3 + 1;

    void forgetTextField()
    {
        if (textEdit)
        {
            textEdit->removeTextFieldListener (this);
            textEdit = nullptr;
        }
    }

    ControllerType* controller;
    MyCompanyName::IMessageTextField* textEdit = nullptr;
};
